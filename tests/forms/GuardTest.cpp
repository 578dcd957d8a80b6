/*
 * Exercises the path an exception takes from a handler to an error box. Scripted dialogs stand in
 * for real ones and record what would have been shown, so each test compares recorded messages
 * with expected ones. The same check covers a direct call, handlers connected to a signal, and
 * events delivered by the application object.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <stdexcept>

#include "forms/Application.h"
#include "forms/ApplicationTitle.h"
#include "forms/Guard.h"
#include "forms/QtDialogs.h"
#include "forms/testing/ScriptedDialogs.h"

using forms::Buttons;
using forms::Icon;
using forms::MessageRequest;

namespace {

// Adds no full stop itself, so the caller passes the text exactly as the box must show it.
MessageRequest ErrorBoxOf(const char* text) {
    return {QString::fromUtf8(text), forms::ApplicationTitle(), Buttons::Ok, Icon::Stop};
}

struct NotAStdException {};

TEST(Guard, ShowsWhatLeavesAHandlerInTheErrorBox) {
    const struct {
        const char* name;
        std::function<void()> handler;
        std::vector<MessageRequest> shown;
    } cases[] = {
        {"no error", [] {}, {}},
        {"std exception",
         [] { throw std::runtime_error("Soubor nelze otevřít"); },
         {ErrorBoxOf("Soubor nelze otevřít.")}},
        {"text ending in a full stop",
         [] { throw std::logic_error("Hotovo."); },
         {ErrorBoxOf("Hotovo.")}},
        {"other exception", [] { throw NotAStdException{}; }, {ErrorBoxOf("Unknown error.")}},
    };
    for (const auto& c : cases) {
        forms::ScriptedDialogs dialogs;
        forms::Guard(dialogs, c.handler);
        EXPECT_EQ(dialogs.messages(), c.shown) << c.name;
    }
}

TEST(Guard, ConnectedHandlerReportsAndTheSignalGoesOn) {
    forms::ScriptedDialogs dialogs;
    QLineEdit edit;
    QString seen;
    int after = 0;
    forms::ConnectGuarded(&edit, &QLineEdit::textChanged, &edit, dialogs, [&](const QString& text) {
        // Stored before the throw, so the test can tell that the handler received the signal's
        // argument even though it never finishes.
        seen = text;
        throw std::runtime_error("Invalid key " + text.toStdString());
    });
    forms::ConnectGuarded(&edit, &QLineEdit::textChanged, &edit, dialogs, [&] { ++after; });
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(seen, QStringLiteral("abc"));
    EXPECT_EQ(after, 1) << "a later handler of the same signal still runs";
    EXPECT_EQ(dialogs.messages(), std::vector{ErrorBoxOf("Invalid key abc.")});
}

class ThrowingObject : public QObject {
  public:
    bool event(QEvent* e) override {
        // Other event types go on to QObject, so only the events sent by the test raise.
        if (e->type() == QEvent::User) throw std::runtime_error("raised in event delivery");
        return QObject::event(e);
    }
};

TEST(Guard, ApplicationStopsExceptionsThatReachEventDelivery) {
    auto* app = dynamic_cast<forms::Application*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    forms::ScriptedDialogs dialogs;
    app->SetDialogs(dialogs);
    ThrowingObject target;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &event));
    // A posted event must be on the heap because Qt deletes it after delivery; the sent one above
    // may live on the stack.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    forms::QtDialogs real;
    app->SetDialogs(real);
    // One box for the sent event and one for the posted event.
    EXPECT_EQ(dialogs.messages(), std::vector(2, ErrorBoxOf("raised in event delivery.")));
}

}  // namespace
