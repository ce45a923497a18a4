/*
 * Each store passes the variable number and element, taken from the argument's report, to the
 * matching Variables call, and returns that call's success flag unchanged.
 */
#include "script/result_store.hpp"

namespace qalen {

bool storeIntegerResult(Variables& vars, const VariableRef& target, std::int64_t value) {
    return vars.storeInteger(target.number, target.element, value);
}

bool storeDoubleResult(Variables& vars, const VariableRef& target, double value) {
    return vars.storeDouble(target.number, target.element, value);
}

bool storeTextResult(Variables& vars, const VariableRef& target, std::string_view value) {
    return vars.storeText(target.number, target.element, value);
}

bool clearResult(Variables& vars, const VariableRef& target) {
    return vars.clearElement(target.number, target.element);
}

}  // namespace qalen
