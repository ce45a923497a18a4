/*
 * Runs compiled expressions on one value stack whose slots each hold an integer, a double and a
 * text-buffer index, with the arithmetic mode deciding which number field carries the value. run
 * resets the per-evaluation state and walks the instructions. It handles the common pushes and
 * operators inline on a local stack pointer and calls out-of-line helpers for texts, variables and
 * subscripts, synchronising top_ around each call. A subscript pushes a placeholder slot and
 * records a SubscriptLevel; EndSubscript folds the index slots above the placeholder into one
 * element and puts that element's value where the placeholder was. The eval* entry points choose
 * the arithmetic, call run, then read slot 0, whatever an early stop left there.
 */
#include "script/evaluator.hpp"

#include "base/error_codes.hpp"
#include "base/numeric.hpp"

namespace qalen {

Evaluator::Evaluator(Variables& variables, ErrorReporter& errors)
    : vars_(variables),
      errors_(errors),
      stack_(new Slot[kStackSlots]),
      numericStack_(new NumericCell[NumericProgram::kMaxHeight]),
      texts_(kTextBuffers) {
    // One subscript level per stack slot: every level occupies its own placeholder slot, so
    // nesting cannot outgrow this table before the stack itself is full.
    levels_.resize(kStackSlots);
}

Evaluator::~Evaluator() = default;

// Reports with the stop flag and marks the evaluation Failed; returning false lets callers write
// `return fail(...)` and stop at once.
bool Evaluator::fail(int code) {
    errors_.report(code, {}, true);
    status_ = EvalStatus::Failed;
    return false;
}

// Stack and text-buffer overflows pass a default-constructed instruction, so the reported argument
// is that instruction's default code rather than a real operation.
bool Evaluator::malformed(const ExprInstruction& ins) {
    errors_.report(error_code::kUnknownOperation, {std::int64_t{ins.code}}, true);
    status_ = EvalStatus::Failed;
    return false;
}

// A floating slot keeps its value in d with i zeroed, an integer slot the reverse; text 0 marks
// the slot as a number. A full stack reports 900030 instead of writing past the end.
bool Evaluator::push(std::int64_t integer, double real, bool floating) {
    if (top_ == kStackSlots) return malformed(ExprInstruction{});
    Slot& s = stack_[top_++];
    if (floating) {
        s.i = 0;
        s.d = real;
    } else {
        s.i = integer;
        s.d = 0.0;
    }
    s.text = 0;
    return true;
}

bool Evaluator::pushDouble(double v, bool floating) {
    // In integer arithmetic the double is truncated toward zero into i, so 2.9 pushes 2 and -2.9
    // pushes -2; floating arithmetic keeps it unchanged in d.
    return push(floating ? 0 : numeric::truncateToInt64(v), v, floating);
}

bool Evaluator::newTextBuffer(std::string_view text, std::uint16_t& index) {
    // Buffers are handed out from 1 upward and run rewinds nextText_ to 1, so one evaluation gets
    // 1023 texts; the next request reports 900030. Buffers are never given back during an
    // evaluation, even after a conversion or concatenation.
    if (nextText_ >= kTextBuffers) return malformed(ExprInstruction{});
    index = static_cast<std::uint16_t>(nextText_++);
    std::string& buffer = texts_[index];
    // Reserving the maximum once lets later concatenations up to kMaxTextLength reuse the buffer's
    // storage across evaluations.
    if (buffer.capacity() < kMaxTextLength + 1) buffer.reserve(kMaxTextLength + 1);
    buffer.assign(clipToTextValue(text));
    return true;
}

bool Evaluator::pushText(std::string_view text) {
    std::uint16_t index = 0;
    // The stack is checked before a buffer is taken, so a full stack does not use up a text
    // buffer.
    if (top_ == kStackSlots) return malformed(ExprInstruction{});
    if (!newTextBuffer(text, index)) return false;
    stack_[top_++] = Slot{0, 0.0, index};
    return true;
}

bool Evaluator::checkVariable(std::uint32_t number) {
    // In load mode any variable use stops the evaluation without a report and marks it not
    // constant, which is how the loader tells constant expressions apart.
    if (loadMode_) {
        notConstant_ = true;
        status_ = EvalStatus::Aborted;
        return false;
    }
    // A number past the slot count reports 108010.
    if (number >= vars_.slotCount()) return fail(error_code::kVariableNotCreated);
    return true;
}

// Pushes the value of one element (or a reference to it) and makes it the report's variable.
bool Evaluator::pushElement(std::uint32_t number, std::int64_t element, std::uint8_t prefix, bool floating) {
    // The report is set before anything is pushed, so it names this element even when the push
    // fails.
    report_.number = number;
    report_.element = element;
    report_.prefix = prefix;
    // A prefixed reference pushes a reference value instead of the contents: 0 for a system
    // variable, makeReference(number, element) for a user variable.
    if (prefix != 0)
        return pushInteger(number < kFirstUserVariable ? 0 : makeReference(number, element), floating);
    VariableRecord& record = *vars_.find(number);
    if (number < kFirstUserVariable) {
        // Indirect system variables read through their reference; the others use the system reader
        // for numbers and Variables::readText for texts.
        if (isIndirectSystemVariable(number)) return pushIndirect(number, element, prefix, floating);
        switch (record.kind) {
            case ValueKind::Integer:
                return pushInteger(vars_.system().readInteger(number, element), floating);
            case ValueKind::Double:
                return pushDouble(vars_.system().readDouble(number, element), floating);
            case ValueKind::Text:
                return pushText(vars_.readText(number, element));
            case ValueKind::Undefined:
                return pushInteger(0, floating);
        }
    }
    // For a user variable an element outside the record reads as 0 or an empty text, not as an
    // error.
    bool valid = record.validElement(element);
    auto e = static_cast<std::size_t>(element);
    switch (record.kind) {
        case ValueKind::Integer:
            return pushInteger(valid ? record.integers[e] : 0, floating);
        case ValueKind::Double:
            return pushDouble(valid ? record.doubles[e] : 0.0, floating);
        case ValueKind::Text:
            return pushText(valid ? std::string_view(record.texts[e]) : std::string_view());
        case ValueKind::Undefined:
            break;
    }
    return pushInteger(0, floating);
}

// Reads through an indirect system variable with its reference value.
bool Evaluator::pushIndirect(std::uint32_t number, std::int64_t reference, std::uint8_t prefix,
                             bool floating) {
    // The report names the indirect variable with the reference value in the element field, not
    // the target it decodes to.
    report_.number = number;
    report_.element = reference;
    report_.prefix = prefix;
    DecodedReference decoded;
    VariableRecord* record = vars_.indirectTarget(number, reference, decoded);
    // No record for the reference: the evaluation becomes Failed with no report made here.
    if (!record) {
        status_ = EvalStatus::Failed;
        return false;
    }
    if (prefix != 0) return pushInteger(0, floating);
    auto target = static_cast<std::uint32_t>(decoded.number);
    // The three typed indirect variables read the decoded target element; any other indirect
    // variable pushes the numeric value of the target's kind.
    switch (number) {
        case kIndirectInteger:
            return pushInteger(vars_.readInteger(target, decoded.element), floating);
        case kIndirectDouble:
            return pushDouble(vars_.readDouble(target, decoded.element), floating);
        case kIndirectText:
            return pushText(vars_.readText(target, decoded.element));
        default:
            return pushInteger(static_cast<std::int64_t>(record->kind), floating);
    }
}

// Row-major element of `count` subscripts: the count must equal the dimension count (107020) and every index
// lie in its dimension, compared unsigned (107010).
bool Evaluator::elementIndex(const VariableRecord& record, const Slot* indexes, std::uint32_t count,
                             std::int64_t& element) {
    if (count != record.dimCount) return fail(error_code::kSubscriptCount);
    // Worked example: dims {3, 4} and indexes (2, 1) give e = 0*3 + 2 = 2, then 2*4 + 1 = 9. A
    // negative index becomes a huge unsigned value, so -1 fails with 107010.
    std::int64_t e = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        auto index = static_cast<std::uint64_t>(indexes[k].i);
        if (index >= record.dims[k]) return fail(error_code::kSubscriptRange);
        e = e * record.dims[k] + static_cast<std::int64_t>(index);
    }
    element = e;
    return true;
}

bool Evaluator::endSubscript(const ExprInstruction& ins) {
    // An EndSubscript without an open level is treated as a malformed expression.
    if (nesting_ == 0) return malformed(ins);
    const SubscriptLevel level = levels_[--nesting_];
    if (top_ <= level.base) return malformed(ins);  // the placeholder was consumed by an operation
    // The index values are every slot above the placeholder, so the count is however many values
    // the subscript left.
    const Slot* indexes = &stack_[level.base + 1];
    auto count = top_ - level.base - 1;
    for (std::uint32_t k = 0; k < count; ++k)
        if (indexes[k].text != 0) return fail(error_code::kTextWithNumber);
    // Only a subscript at the top level can push its value in floating arithmetic; a nested one
    // feeds an outer subscript, which is integer.
    bool floating = floating_ && nesting_ == 0;
    // Dropping back to the placeholder makes the pushed value replace both the placeholder and the
    // indexes.
    top_ = level.base;
    std::uint32_t number = level.variable;
    if (isIndirectSystemVariable(number)) {
        // For an indirect variable the first index is the reference itself; with just that, the
        // value is read straight through it.
        if (count == 0) return fail(error_code::kSubscriptCount);
        std::int64_t reference = indexes[0].i;
        if (count == 1) return pushIndirect(number, reference, level.prefix, floating);
        DecodedReference decoded;
        const VariableRecord* target = vars_.indirectTarget(number, reference, decoded);
        if (!target) {
            status_ = EvalStatus::Failed;
            return false;
        }
        std::int64_t element = 0;
        // Further indexes address the target's own dimensions, and the element found is packed
        // back into a new reference to the same target.
        if (!elementIndex(*target, indexes + 1, count - 1, element)) return false;
        return pushIndirect(number, makeReference(static_cast<std::uint32_t>(decoded.number), element),
                            level.prefix, floating);
    }
    std::int64_t element = 0;
    if (!elementIndex(*vars_.find(number), indexes, count, element)) return false;
    return pushElement(number, element, level.prefix, floating);
}

bool Evaluator::textToNumber(Slot& slot, bool floating) {
    // A slot that already holds a number is left as it is.
    if (slot.text == 0) return true;
    numeric::ParsedNumber n = numeric::parseNumberText(texts_[slot.text]);
    // A bad hexadecimal text stops the evaluation without a report; any other parse failure
    // reports 108210.
    if (n.status == numeric::ParsedNumber::Status::BadHex) {
        status_ = EvalStatus::Aborted;
        return false;
    }
    if (!n.ok()) return fail(error_code::kInvalidNumberText);
    slot.text = 0;
    if (floating) {
        slot.i = 0;
        slot.d = n.asDouble();
    } else {
        slot.i = n.asInteger();
        slot.d = 0.0;
    }
    return true;
}

bool Evaluator::numberToText(Slot& slot, bool floating) {
    // The number is formatted in the current arithmetic, so 3 in integer mode and 3.0 in floating
    // mode may give different texts.
    if (slot.text != 0) return true;  // already a text
    numeric::NumberText t = floating ? numeric::formatDouble(slot.d) : numeric::formatInteger(slot.i);
    std::uint16_t index = 0;
    if (!newTextBuffer(t.view(), index)) return false;
    slot = Slot{0, 0.0, index};
    return true;
}

void Evaluator::run(const CompiledExpression& expr, bool floating, bool declaration) {
    top_ = 0;
    nesting_ = 0;
    nextText_ = 1;
    // Only the whole flag is cleared; number, element and prefix keep the previous evaluation's
    // values until a variable is touched.
    report_.whole = false;
    notConstant_ = false;
    status_ = EvalStatus::Ok;
    floating_ = floating;
    declaration_ = declaration;
    bool fl = floating;  // the arithmetic of the current subscript level

    // The common operations work on a local stack pointer; the others are out of line and work on top_, which
    // is synchronised around their calls.
    Slot* const base = stack_.get();
    Slot* const limit = base + kStackSlots;
    Slot* sp = base;  // the next free slot
    // Helpers push and pop through top_, so top_ is set from sp before the call and sp is reloaded
    // from top_ after it.
    auto call = [&](auto&& operation) {
        top_ = static_cast<std::uint32_t>(sp - base);
        bool ok = operation();
        sp = base + top_;
        return ok;
    };
    // Does no bounds check; every caller tests sp against limit first.
    auto pushNumber = [&](std::int64_t i, double d) {
        if (fl) {
            sp->i = 0;
            sp->d = d;
        } else {
            sp->i = i;
            sp->d = 0.0;
        }
        sp->text = 0;
        ++sp;
    };

    for (const ExprInstruction& ins : expr.code()) {
        switch (ins.op) {
            case ExprOp::PushInteger:
                if (sp == limit) {
                    malformed(ins);
                    goto done;
                }
                // In floating arithmetic an integer literal is pushed as its double, for example 5
                // as 5.0.
                pushNumber(ins.integer, static_cast<double>(ins.integer));
                break;
            case ExprOp::PushDouble:
                if (sp == limit) {
                    malformed(ins);
                    goto done;
                }
                pushNumber(fl ? 0 : numeric::truncateToInt64(ins.real), ins.real);
                break;
            case ExprOp::PushText:
                if (!call([&] { return pushText(expr.literal(ins)); })) goto done;
                break;
            case ExprOp::PushVariable: {
                // Fast path: the value of an integer or double user variable, as pushElement gives it.
                const VariableRecord* record = vars_.find(ins.variable);
                // The fast path skips checkVariable and pushElement, so it applies only outside
                // load mode, to a plain element-0 read that is not the declared variable and has
                // room on the stack.
                if (record && ins.variable >= kFirstUserVariable &&
                    (record->kind == ValueKind::Integer || record->kind == ValueKind::Double) &&
                    ins.prefix == 0 && !loadMode_ && !(declaration_ && nesting_ == 0) && sp != limit) {
                    report_.number = ins.variable;
                    report_.element = 0;
                    report_.prefix = 0;
                    if (record->kind == ValueKind::Integer) {
                        // A variable with no elements reads as 0, as pushElement would give it.
                        std::int64_t v = record->elementCount > 0 ? record->integers[0] : 0;
                        pushNumber(v, static_cast<double>(v));
                    } else {
                        double v = record->elementCount > 0 ? record->doubles[0] : 0.0;
                        pushNumber(fl ? 0 : numeric::truncateToInt64(v), v);
                    }
                    break;
                }
                if (!call([&] { return checkVariable(ins.variable); })) goto done;
                // At the top level of a declaration the plain variable is only named in the report
                // and not pushed, so the values that follow become the dimensions.
                if (declaration_ && nesting_ == 0) {
                    report_.number = ins.variable;
                    report_.element = 0;
                    report_.prefix = ins.prefix;
                    break;
                }
                if (!call([&] { return pushElement(ins.variable, 0, ins.prefix, fl); })) goto done;
                break;
            }
            case ExprOp::PushWhole:
                if (!call([&] { return checkVariable(ins.variable); })) goto done;
                if (sp == limit) {
                    malformed(ins);
                    goto done;
                }
                // The whole-variable form marks the report whole and pushes a 0 that stands in the
                // expression's value position.
                report_ = VariableRef{ins.variable, 0, ins.prefix, true};
                pushNumber(0, 0.0);
                break;
            case ExprOp::BeginSubscript:
                if (!call([&] { return checkVariable(ins.variable); })) goto done;
                if (sp == limit || nesting_ == kStackSlots) {
                    malformed(ins);
                    goto done;
                }
                *sp = Slot{};
                levels_[nesting_++] =
                    SubscriptLevel{static_cast<std::uint32_t>(sp - base), ins.variable, ins.prefix};
                ++sp;
                // Subscript arithmetic is always integer, whatever the evaluation's mode.
                fl = false;
                break;
            case ExprOp::EndSubscript:
                if (!call([&] { return endSubscript(ins); })) goto done;
                // The evaluation's own arithmetic comes back only once no subscript is open.
                fl = floating_ && nesting_ == 0;
                break;
            case ExprOp::Separator:
                break;
            case ExprOp::Negate:
                if (sp == base) {
                    malformed(ins);
                    goto done;
                }
                if (fl)
                    sp[-1].d = -sp[-1].d;
                else
                    sp[-1].i = numeric::wrappingNeg(sp[-1].i);
                break;
            case ExprOp::TextToNumber:
                if (sp == base) {
                    malformed(ins);
                    goto done;
                }
                if (!textToNumber(sp[-1], fl)) goto done;
                break;
            case ExprOp::NumberToText:
                if (sp == base) {
                    malformed(ins);
                    goto done;
                }
                if (!numberToText(sp[-1], fl)) goto done;
                break;
            case ExprOp::Unknown:
            case ExprOp::Malformed: {
                malformed(ins);
                goto done;
            }

// The binary operations pop the right operand and replace the left one with the result.
#define QALEN_BINARY_OPERANDS \
    if (sp - base < 2) {      \
        malformed(ins);       \
        goto done;            \
    }                         \
    --sp;                     \
    Slot& a = sp[-1];         \
    Slot& b = sp[0];

            case ExprOp::Add: {
                QALEN_BINARY_OPERANDS
                if (a.text != 0 || b.text != 0) {
                    if (a.text == 0 || b.text == 0) {
                        fail(error_code::kTextWithNumber);
                        goto done;
                    }
                    std::string& left = texts_[a.text];
                    const std::string& right = texts_[b.text];
                    // A concatenation longer than kMaxTextLength leaves the left text as it was,
                    // without clipping it.
                    if (left.size() + right.size() <= kMaxTextLength) left += right;
                } else if (fl) {
                    a.d += b.d;
                } else {
                    a.i = numeric::wrappingAdd(a.i, b.i);
                }
                break;
            }
            case ExprOp::Equal:
            case ExprOp::NotEqual: {
                QALEN_BINARY_OPERANDS
                bool equal;
                if (a.text != 0 || b.text != 0) {
                    if (a.text == 0 || b.text == 0) {
                        fail(error_code::kTextWithNumber);
                        goto done;
                    }
                    equal = texts_[a.text] == texts_[b.text];
                } else {
                    equal = fl ? a.d == b.d : a.i == b.i;
                }
                bool result = ins.op == ExprOp::Equal ? equal : !equal;
                // The result replaces the left slot as a plain number 1 or 0, dropping any text
                // reference it held.
                a = fl ? Slot{0, result ? 1.0 : 0.0, 0} : Slot{result ? 1 : 0, 0.0, 0};
                break;
            }
            case ExprOp::Subtract: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d -= b.d;
                else
                    a.i = numeric::wrappingSub(a.i, b.i);
                break;
            }
            case ExprOp::Multiply: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d *= b.d;
                else
                    a.i = numeric::wrappingMul(a.i, b.i);
                break;
            }
            case ExprOp::Divide: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = numeric::divideDouble(a.d, b.d).value_or(0.0);
                else
                    a.i = numeric::divideInteger(a.i, b.i).value_or(0);
                break;
            }
            // The integer-only operations drop the right operand in floating arithmetic.
            case ExprOp::Remainder: {
                QALEN_BINARY_OPERANDS
                if (!fl) a.i = numeric::remainderInteger(a.i, b.i).value_or(0);
                break;
            }
            case ExprOp::BitAnd: {
                QALEN_BINARY_OPERANDS
                if (!fl) a.i &= b.i;
                break;
            }
            case ExprOp::BitOr: {
                QALEN_BINARY_OPERANDS
                if (!fl) a.i |= b.i;
                break;
            }
            case ExprOp::BitXor: {
                QALEN_BINARY_OPERANDS
                if (!fl) a.i ^= b.i;
                break;
            }
            // Comparisons and logic work on the numbers and leave the left slot's text reference alone.
            case ExprOp::Less: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = a.d < b.d ? 1.0 : 0.0;
                else
                    a.i = a.i < b.i ? 1 : 0;
                break;
            }
            case ExprOp::Greater: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = a.d > b.d ? 1.0 : 0.0;
                else
                    a.i = a.i > b.i ? 1 : 0;
                break;
            }
            case ExprOp::LessEqual: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = a.d <= b.d ? 1.0 : 0.0;
                else
                    a.i = a.i <= b.i ? 1 : 0;
                break;
            }
            case ExprOp::GreaterEqual: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = a.d >= b.d ? 1.0 : 0.0;
                else
                    a.i = a.i >= b.i ? 1 : 0;
                break;
            }
            case ExprOp::LogicalAnd: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = (a.d != 0.0 && b.d != 0.0) ? 1.0 : 0.0;
                else
                    a.i = (a.i != 0 && b.i != 0) ? 1 : 0;
                break;
            }
            case ExprOp::LogicalOr: {
                QALEN_BINARY_OPERANDS
                if (fl)
                    a.d = (a.d != 0.0 || b.d != 0.0) ? 1.0 : 0.0;
                else
                    a.i = (a.i != 0 || b.i != 0) ? 1 : 0;
                break;
            }
#undef QALEN_BINARY_OPERANDS
        }
    }
done:
    // top_ is stored even after an early stop; evalDeclaration uses it as the number of dimension
    // values left.
    top_ = static_cast<std::uint32_t>(sp - base);
}

std::int64_t Evaluator::evalInteger(const CompiledExpression& expr) {
    run(expr, false, false);
    // Slot 0 is read whatever the status, so an empty or failed expression gives whatever slot 0
    // last held.
    return stack_[0].i;
}

std::int64_t Evaluator::evalFloatAsInteger(const CompiledExpression& expr) {
    run(expr, true, false);
    return numeric::truncateToInt64(stack_[0].d);
}

double Evaluator::evalIntegerAsDouble(const CompiledExpression& expr) {
    run(expr, false, false);
    return static_cast<double>(stack_[0].i);
}

double Evaluator::evalDouble(const CompiledExpression& expr) {
    run(expr, true, false);
    return stack_[0].d;
}

std::size_t Evaluator::evalText(std::string& buffer, const CompiledExpression& expr) {
    run(expr, false, false);
    // A numeric result returns 0 and leaves the caller's buffer unchanged.
    if (stack_[0].text == 0) return 0;
    buffer.assign(texts_[stack_[0].text]);
    return buffer.size();
}

std::size_t Evaluator::evalTextFloat(std::string& buffer, const CompiledExpression& expr) {
    run(expr, true, false);
    if (stack_[0].text == 0) return 0;
    buffer.assign(texts_[stack_[0].text]);
    return buffer.size();
}

std::int64_t Evaluator::evalNumeric(std::uint8_t selector, const CompiledExpression& expr) {
    // An out-of-range selector is reported with the selector value as the argument, and nothing is
    // evaluated.
    if (!validSelector(selector)) {
        errors_.report(error_code::kUnknownOperation, {std::int64_t{selector}}, true);
        status_ = EvalStatus::Failed;
        return 0;
    }
    return selector == 1 || selector == 3 ? evalInteger(expr) : evalFloatAsInteger(expr);
}

double Evaluator::evalNumericAsDouble(std::uint8_t selector, const CompiledExpression& expr) {
    if (!validSelector(selector)) {
        errors_.report(error_code::kUnknownOperation, {std::int64_t{selector}}, true);
        status_ = EvalStatus::Failed;
        return 0.0;
    }
    return selector == 1 || selector == 3 ? evalIntegerAsDouble(expr) : evalDouble(expr);
}

std::size_t Evaluator::evalTextBySelector(std::uint8_t selector, std::string& buffer,
                                          const CompiledExpression& expr) {
    if (!validSelector(selector)) {
        errors_.report(error_code::kUnknownOperation, {std::int64_t{selector}}, true);
        status_ = EvalStatus::Failed;
        return 0;
    }
    return selector == 4 ? evalTextFloat(buffer, expr) : evalText(buffer, expr);
}

Evaluator::Declaration Evaluator::evalDeclaration(const CompiledExpression& expr) {
    Declaration result;
    run(expr, false, true);
    // Cleared so the flag is not left on after the call returns.
    declaration_ = false;
    if (status_ == EvalStatus::Failed) return result;
    // More values than kMaxDimensions are reported as 900030 instead of being truncated.
    if (top_ > kMaxDimensions) {
        errors_.report(error_code::kUnknownOperation, {std::int64_t{'H'}}, true);
        status_ = EvalStatus::Failed;
        return result;
    }
    result.ok = true;
    // The declared variable is the last one the report names; each dimension is the integer of one
    // stack slot, taken in order from slot 0.
    result.number = report_.number;
    result.dimCount = static_cast<std::uint8_t>(top_);
    for (std::uint32_t k = 0; k < top_; ++k) result.dims[k] = static_cast<std::uint32_t>(stack_[k].i);
    return result;
}

}  // namespace qalen
