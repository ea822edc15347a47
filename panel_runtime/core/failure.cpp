/*
 * Gives failures their kind names, raise address and message text, and turns caught standard
 * exceptions into a Failure.
 */
#include "core/failure.h"

#include <new>
#include <vector>

namespace panel {

namespace {
// Expanded from the same list as FailureKind, so a kind's value is its index here.
constexpr const char* kindNames[] = {PANEL_FAILURE_KINDS(PANEL_ENUM_NAME)};
}  // namespace

const char* failureKindName(FailureKind kind) { return kindNames[static_cast<int>(kind)]; }

// If inlined, this would record an outer caller's return address. The base copies message before
// message_ takes it by move.
__attribute__((noinline)) Failure::Failure(FailureKind kind, std::string message, SourcePlace place)
    : std::runtime_error(message), kind_(kind), message_(std::move(message)), place_(std::move(place)),
      address_(__builtin_extract_return_addr(__builtin_return_address(0)))
{
}

const std::string& Failure::kind() const
{
    static const auto names = [] {
        std::vector<std::string> v;
        for (const char* name : kindNames)
            v.emplace_back(name);
        return v;
    }();
    return names[static_cast<std::size_t>(kind_)];
}

std::string Failure::explained() const
{
    if (reason_.empty())
        return message_;
    return message_ + ": " + reason_;
}

std::string format(const char* tmpl, std::initializer_list<std::string> args)
{
    std::string out;
    auto arg = args.begin();
    for (const char* p = tmpl; *p; ++p) {
        // Inserted arguments are not scanned again, so "%s" inside a name stays text; a marker
        // with no argument left is copied unchanged.
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

Failure failures::fromException(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Failure*>(&e))
        return *f;
    // From here on, the recorded address lies in this function, not at the original throw.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return outOfMemory();
    return Failure(FailureKind::Exception, e.what());
}

}  // namespace panel
