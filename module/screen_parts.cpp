#include "module/screen_parts.h"

#include "common/console.h"

namespace voldrin::module {

std::string rule_line() { return std::string(79, '-'); }

std::string module_title_line(const Module& m) {
    return m.demonstration() ? "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE"
                             : "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
}

void module_title_block(const Module& m, Console& console) {
    console.line(rule_line());
    console.line(module_title_line(m));
    console.line(rule_line());
}

}  // namespace voldrin::module
