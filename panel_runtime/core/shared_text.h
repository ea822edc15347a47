// A text that is never changed in place, held once however often it is
// copied: a copy shares it. For texts that the model copies into many places
// (the description's file name into every place in it, a font's face name
// into every control that inherits the font), where copying the characters
// would multiply what a long text costs by the number of copies.
#pragma once

#include <memory>
#include <string>

namespace panel {

class SharedText {
public:
    SharedText() = default;
    SharedText(const std::string& text) : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    bool empty() const { return !text_; }
    std::size_t size() const { return str().size(); }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }

private:
    static const std::string& none()
    {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

}  // namespace panel
