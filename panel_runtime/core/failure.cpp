#include "failure.h"

namespace panel {

__attribute__((noinline)) Failure::Failure(std::string kind, std::string message, SourcePlace place)
    : std::runtime_error(message), kind_(std::move(kind)), message_(std::move(message)), place_(std::move(place)),
      address_(__builtin_extract_return_addr(__builtin_return_address(0)))
{
}

const char* valueKindName(const Value& v)
{
    switch (v.index()) {
    case 0: return "integer";
    case 1: return "identifier";
    case 2: return "string";
    case 3: return "set";
    default: return "byte block";
    }
}

std::string format(const char* tmpl, std::initializer_list<std::string> args)
{
    std::string out;
    auto arg = args.begin();
    for (const char* p = tmpl; *p; ++p) {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace panel
