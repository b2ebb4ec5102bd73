/*
 * Runs one calculation and keeps what it produced, so that texts and a picture can be asked for
 * afterwards. Run clears the old state, wraps the caller's fields to remember which one is being
 * converted, and gives the command an observer that files each Simpson value before the view hears
 * of it. An error raised while the command runs is caught in one place, classified by Fail into
 * error_ and kept in failure_. The text and picture methods read that state and dereference the
 * optionals unchecked, so they count on the header's preconditions.
 */
#include "command/CalculationSession.h"

#include <new>

#include "numeric/Errors.h"

namespace simps {

namespace {

// The face's fields, and the field whose text the command converts: a
// conversion error that follows is about that field's text.
class TrackedFields final : public CalculatorFields {
public:
    explicit TrackedFields(CalculatorFields& fields) : fields_(fields) {}

    std::string Text(Field field) const override { return fields_.Text(field); }
    void SetText(Field field, std::string_view text) override { fields_.SetText(field, text); }
    // converting_ is set before the call is passed on, so it is right even if the wrapped fields
    // throw. It keeps the last field after the conversions are over, which is why Fail uses it for
    // an EConvertError only.
    void Converting(Field field) override {
        converting_ = field;
        fields_.Converting(field);
    }

    std::optional<Field> converting() const { return converting_; }

private:
    CalculatorFields& fields_;
    std::optional<Field> converting_;
};

}  // namespace

// The engine's observer and progress hook for one run: each Simpson value
// goes into the record, and the view hears of it.
class CalculationSession::Observer final : public RefinementObserver {
public:
    Observer(CalculationSession& session, CalculationView& view) : session_(session), view_(view) {}

    // The hook holds this object's address, so the observer must outlive the command's run.
    ProgressHook Hook() { return {&Observer::Continue, this, this}; }

    void Started(const CalculationState& state, Extended eps) override { session_.record_.Started(state, eps); }
    void Computed(std::int32_t n, Extended value) override {
        session_.record_.Computed(n, value);
        view_.RowAdded(session_, session_.record_.rows().size() - 1);
    }

private:
    static bool Continue(void* context, std::int32_t n) { return static_cast<Observer*>(context)->view_.Continue(n); }

    CalculationSession& session_;
    CalculationView& view_;
};

bool CalculationSession::Run(CalculatorFields& fields, CalculationView& view) {
    Forget();
    state_ = State::Running;
    TrackedFields tracked(fields);
    try {
        view.Begun(*this);
        Observer observer(*this, view);
        outcome_ = RunCalculateCommand(tracked, observer.Hook(), [&](const CalculationInputs& inputs) {
            Read(inputs);
            view.InputsRead(*this);
        });
        // The state turns Done only after this: if describing the error throws, the calculation
        // counts as Failed although outcome_ is already filled.
        if (integral_) resultError_ = DescribeTrueError(*inputs_, *integral_, outcome_);
        state_ = State::Done;
    } catch (...) {
        const bool own = Fail(std::current_exception(), tracked.converting());
        // The error stays what it is: nothing the view does now may add one.
        try {
            view.Ended(*this);
        } catch (...) {
        }
        if (!own) RethrowError();
        return false;
    }
    view.Ended(*this);
    return true;
}

void CalculationSession::Forget() {
    state_ = State::None;
    inputs_.reset();
    integral_.reset();
    poles_.clear();
    trueErrorColumn_ = {};
    record_.Clear();
    outcome_ = {};
    resultError_.reset();
    error_ = {};
    failure_ = nullptr;
}

void CalculationSession::Read(const CalculationInputs& inputs) {
    if (solveExactly_) {
        integral_ = SolveExactly(inputs);
        poles_ = plot::PolesOf(*integral_);
        trueErrorColumn_ = TrueErrorColumnFor(inputs, *integral_);
    }
    // Set last: InputsKnown() looks at inputs_ alone, so it turns true only once the solving above
    // has succeeded.
    inputs_ = inputs;
}

// Works in two passes: the first sets the class name and the flags, the second copies the message,
// which may need memory. So a failed copy costs only the message. EConvertError is tried ahead of
// Exception because it alone records a field.
bool CalculationSession::Fail(std::exception_ptr failure, std::optional<Field> converting) noexcept {
    state_ = State::Failed;
    failure_ = failure;
    bool own = true;
    try {
        std::rethrow_exception(failure);
    } catch (const EConvertError& e) {
        error_.className = e.ClassName();
        error_.field = converting;
    } catch (const Exception& e) {
        error_.className = e.ClassName();
    } catch (const std::bad_alloc&) {
        error_.className = OutOfMemoryError().ClassName();
        error_.outOfMemory = true;
    } catch (...) {
        own = false;
    }
    // The message may not fit memory that has run out: then it stays empty.
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const Exception& e) {
            error_.message = e.Message();
        } catch (const std::bad_alloc&) {
            error_.message = OutOfMemoryError().Message();
        } catch (const std::exception& e) {
            error_.message = e.what();
        } catch (...) {
        }
    } catch (...) {
    }
    return own;
}

std::string CalculationSession::ExactSummary() const { return simps::ExactSummary(*integral_); }

std::vector<std::string> CalculationSession::TableHeader() const { return plot::TableHeader(trueErrorColumn_); }

std::vector<std::string> CalculationSession::TableCells(std::size_t row) const {
    return plot::TableCells(record_.rows()[row], trueErrorColumn_);
}

std::vector<std::string> CalculationSession::ResultNotes() const {
    return simps::ResultNotes(*integral_, *resultError_);
}

std::vector<std::string> CalculationSession::ResultTooltip() const {
    return simps::ResultTooltip(outcome_, ResultNotes());
}

plot::PictureRequest CalculationSession::Picture(int parabolas) const {
    plot::PictureRequest request;
    request.problem = *inputs_;
    // Without exact solving poles_ is empty whatever the integrand has, so the inputs are solved
    // here, again on each call.
    request.poles = integral_ ? poles_ : plot::PolesOf(SolveExactly(*inputs_));
    request.lastCount = record_.LastCount();
    request.parabolas = parabolas;
    if (state_ == State::Done) request.result = outcome_.text;
    if (state_ == State::Failed) request.error = error_.message;
    return request;
}

}  // namespace simps
