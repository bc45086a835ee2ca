// Brackets that close on every way out of a scope: a guard that runs its undo unless dismissed, and a counter hold.
// Use these in place of catch (...) { undo; throw; } so each undo is written once.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace host {

// Runs Undo when the scope ends, by return or by exception, unless Dismiss() was called first.
template <typename F> class TScopeGuard {
public:
    explicit TScopeGuard(F Undo) : FUndo(std::move(Undo)) {}
    ~TScopeGuard() {
        if (FActive) FUndo();
    }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    // The work succeeded: keep its effects.
    void Dismiss() { FActive = false; }

private:
    F FUndo;
    bool FActive = true;
};
template <typename F> TScopeGuard(F) -> TScopeGuard<F>;

// Runs Undo only when the scope is left by an exception (the commit path stays in the body).
template <typename F> class TFailureGuard {
public:
    explicit TFailureGuard(F Undo) : FUndo(std::move(Undo)), FExceptions(std::uncaught_exceptions()) {}
    ~TFailureGuard() {
        if (std::uncaught_exceptions() > FExceptions) FUndo();
    }
    TFailureGuard(const TFailureGuard&) = delete;
    TFailureGuard& operator=(const TFailureGuard&) = delete;

private:
    F FUndo;
    int FExceptions;
};
template <typename F> TFailureGuard(F) -> TFailureGuard<F>;

// Raises a counter (a lock depth, a re-entry guard) for the life of the scope.
template <typename T> class TCounterHold {
public:
    explicit TCounterHold(T& Counter) : FCounter(Counter) { ++FCounter; }
    ~TCounterHold() { --FCounter; }
    TCounterHold(const TCounterHold&) = delete;
    TCounterHold& operator=(const TCounterHold&) = delete;

private:
    T& FCounter;
};

// Sets a flag for the life of the scope and restores its previous value.
template <typename T> class TValueHold {
public:
    TValueHold(T& Target, T Value) : FTarget(Target), FSaved(std::move(Target)) { FTarget = std::move(Value); }
    ~TValueHold() { FTarget = std::move(FSaved); }
    TValueHold(const TValueHold&) = delete;
    TValueHold& operator=(const TValueHold&) = delete;

private:
    T& FTarget;
    T FSaved;
};

// A failure guard for a close that may raise: runs Close only when the scope is left by an exception and drops
// Close's own error then, so the first error reaches the caller. The normal path calls the close itself.
template <typename F> auto CloseOnFailure(F Close) {
    return TFailureGuard([Close]() mutable {
        try {
            Close();
        } catch (...) {
            // Already unwinding from the first error.
        }
    });
}

// Runs Body, then Close on every way out. After a normal return Close runs in the open, so its own error reaches
// the caller; after a failure its error is dropped and the body's error is the one reported.
template <typename Body, typename Close> decltype(auto) CloseAfter(Body&& B, Close&& C) {
    auto Guarded = [&]() -> decltype(auto) {
        auto OnFailure = CloseOnFailure([&C] { C(); });
        return B();
    };
    if constexpr (std::is_void_v<decltype(Guarded())>) {
        Guarded();
        C();
    } else {
        auto Result = Guarded();
        C();
        return Result;
    }
}

// Body between Target.BeginUpdate() and Target.EndUpdate() (lists and collections, whose EndUpdate announces the
// change and may raise).
template <typename T, typename Body> decltype(auto) WithUpdate(T& Target, Body&& B) {
    Target.BeginUpdate();
    return CloseAfter(B, [&Target] { Target.EndUpdate(); });
}

} // namespace host
