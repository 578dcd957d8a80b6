// The handler guard: every event handler runs inside Guard, so an exception that a handler does
// not catch ends that handler, is shown in the error box, and never travels through Qt's event
// code. After the error box the message loop goes on.
#pragma once

#include <QObject>
#include <functional>
#include <type_traits>
#include <utility>

#include "forms/Dialogs.h"

namespace forms {

// The text an exception shows: what() of a std::exception as UTF-8, else a fixed text.
QString TextOfCurrentException();

// Runs `handler`; an exception that leaves it goes to dialogs.ErrorBox. Never throws.
void Guard(Dialogs& dialogs, const std::function<void()>& handler) noexcept;

namespace detail {

// The handler with the signal's arguments when it takes them, else with none. A function of its
// own: clang 14 decides an if constexpr on a pack of an enclosing generic lambda wrongly.
template <typename Handler, typename... Args>
void CallHandler(Handler& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

}  // namespace detail

// connect() whose slot runs in Guard; `dialogs` must outlive the connection. The handler takes
// the signal's arguments, or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       Dialogs& dialogs, Handler handler) {
    return QObject::connect(
        sender, signal, context, [&dialogs, handler = std::move(handler)](auto&&... args) mutable {
            Guard(dialogs,
                  [&] { detail::CallHandler(handler, std::forward<decltype(args)>(args)...); });
        });
}

}  // namespace forms
