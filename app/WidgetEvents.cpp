#include "WidgetEvents.h"

#include <QObject>

namespace app {

namespace {

// Owned by the target; the handler goes with the scope, which holds what it uses.
class EventHook final : public QObject {
public:
    EventHook(QObject& target, QEvent::Type type, std::function<void(QEvent&)> handler, QObject& scope)
        : QObject(&target)
        , type_(type)
        , handler_(std::move(handler))
    {
        target.installEventFilter(this);
        connect(&scope, &QObject::destroyed, this, [this] { handler_ = nullptr; });
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == type_ && handler_)
            handler_(*event);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QEvent&)> handler_;
};

} // namespace

void onEvent(QObject& target, QEvent::Type type, std::function<void(QEvent&)> handler, QObject& scope)
{
    new EventHook(target, type, std::move(handler), scope);
}

} // namespace app
