#pragma once
// One calculation, for any face: the calculate command on the face's fields
// and everything around it that every face shows: the inputs as read, the
// integral known exactly, the table of refinements row by row as the engine
// computes it, the picture, and the error that ended the calculation. A face
// runs a session and only delivers what the session holds: the window in its
// controls and its window "Grafico", the page as JSON messages, simps-cli as
// lines of text.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "command/CalculateCommand.h"
#include "command/ExactReport.h"
#include "engine/CalculationInputs.h"
#include "exact/Solve.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"

namespace simps {

class CalculationSession;

// What a face is told while a session runs, on the calculating thread. Each
// call does nothing unless overridden. An error thrown from one ends the
// calculation as any other error does (CalculationSession::Run).
class CalculationView {
public:
    virtual ~CalculationView() = default;
    // A calculation begins; the session has forgotten the one before.
    virtual void Begun(const CalculationSession& /*session*/) {}
    // The inputs are read and, where the session solves exactly, the integral
    // is known; the engine starts next. The table's header is known from here on.
    virtual void InputsRead(const CalculationSession& /*session*/) {}
    // The table's row `row` (0: the first Simpson value) has been computed.
    virtual void RowAdded(const CalculationSession& /*session*/, std::size_t /*row*/) {}
    // Called between stretches of work on `n` subintervals, a few milliseconds
    // apart at most; false abandons the calculation (ECalculationCancelled).
    virtual bool Continue(std::int32_t /*n*/) { return true; }
    // The calculation has ended, with a result or with an error.
    virtual void Ended(const CalculationSession& /*session*/) {}
};

// The error that ended a calculation.
struct CalculationError {
    // Its class and its message as the error carries them: "EConvertError",
    // "'abc' is not a valid floating point value" (without the full stop that
    // Sentence adds wherever it is shown). An error that is no Exception has
    // the class "".
    const char* className = "";
    std::string message;
    // For a conversion error: the field whose text was refused.
    std::optional<Field> field;
    // Memory ran out.
    bool outOfMemory = false;
};

class CalculationSession {
public:
    enum class State { None, Running, Done, Failed };

    // With `solveExactly`, the integral of the inputs as read is solved before
    // the engine starts (milliseconds; about a second on extreme inputs): its
    // summary, the table's column of true errors and the true error of the
    // result are known. Without, nothing exact is known but the picture's poles,
    // solved when the picture is asked for.
    explicit CalculationSession(bool solveExactly = true) : solveExactly_(solveExactly) {}

    // Runs the calculate command on `fields`, telling `view` as it goes, and
    // returns whether it gave a result. An error of the calculation (an
    // Exception, or memory running out) ends it and returns false: error()
    // tells which, RethrowError() throws it again as it was raised. Any other
    // error (one that `view` throws of its own) is recorded alike and passes on.
    bool Run(CalculatorFields& fields, CalculationView& view);

    // Throws the error that ended the last calculation again. Precondition: Failed.
    [[noreturn]] void RethrowError() const { std::rethrow_exception(failure_); }

    State state() const { return state_; }
    // Whether the inputs are read (and solved, where the session solves exactly).
    bool InputsKnown() const { return inputs_.has_value(); }
    // Precondition: InputsKnown().
    const CalculationInputs& inputs() const { return *inputs_; }
    // The integral, when the session solves exactly and the inputs are known.
    const std::optional<exact::Integral>& integral() const { return integral_; }
    // Every Simpson value computed, up to the last one of a calculation that
    // ended in an error or was cancelled.
    const plot::RefinementRecord& record() const { return record_; }
    // Precondition: Done.
    const CalculationOutcome& outcome() const { return outcome_; }
    // Precondition: Failed.
    const CalculationError& error() const { return error_; }
    // The true error of the result and why it exceeds eps: Done, with the integral known.
    const std::optional<ResultTrueError>& resultError() const { return resultError_; }

    // The texts of the calculation that every face shows.
    // What is known exactly, in a sentence (ExactSummary). Precondition: integral().
    std::string ExactSummary() const;
    // The table's header and the cells of row `row` (plot::TableHeader,
    // plot::TableCells): with the column of true errors where the integral has
    // a value. Precondition: InputsKnown().
    std::vector<std::string> TableHeader() const;
    std::vector<std::string> TableCells(std::size_t row) const;
    // The lines beside a result (ResultNotes), and the result field's tooltip
    // (ResultTooltip). Precondition: Done and integral().
    std::vector<std::string> ResultNotes() const;
    std::vector<std::string> ResultTooltip() const;
    // The picture of the calculation as far as it went: its result or its
    // error, the parabolas of `parabolas` subintervals (0: the default count
    // for the largest one computed). Precondition: InputsKnown().
    plot::PictureRequest Picture(int parabolas = 0) const;

private:
    class Observer;

    void Forget();
    void Read(const CalculationInputs& inputs);
    // Records the error that ended the calculation; returns whether it is the
    // calculation's own (an Exception, or memory running out).
    bool Fail(std::exception_ptr failure, std::optional<Field> converting) noexcept;

    bool solveExactly_;
    State state_ = State::None;
    std::optional<CalculationInputs> inputs_;
    std::optional<exact::Integral> integral_;
    std::vector<Extended> poles_;             // of the integral, where it is known
    plot::TrueErrorColumn trueErrorColumn_;  // where the integral has a value
    plot::RefinementRecord record_;
    CalculationOutcome outcome_;
    std::optional<ResultTrueError> resultError_;
    CalculationError error_;
    std::exception_ptr failure_;
};

}  // namespace simps
