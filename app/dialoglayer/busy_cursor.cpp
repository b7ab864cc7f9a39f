#include "busy_cursor.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace dlg {

namespace {

struct Watched {
  QPointer<QWidget> widget;
  std::function<bool()> busy;
  bool showing_wait = false;
};

std::vector<Watched>& Watch() {
  static std::vector<Watched> watched;  // window thread only
  return watched;
}

void SyncOne(Watched& w) {
  if (w.widget.isNull()) return;
  const bool busy = w.busy();
  if (busy == w.showing_wait) return;
  w.showing_wait = busy;
  if (busy) {
    w.widget->setCursor(Qt::WaitCursor);
  } else {
    w.widget->unsetCursor();
  }
}

// Re-checks the predicate whenever the mouse moves or clicks inside a
// watched widget, the way the platform asks a window for its cursor.
class CursorRequestFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Enter:
        SyncBusyCursors();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void WatchBusyCursor(QWidget* widget, std::function<bool()> busy) {
  widget->setMouseTracking(true);
  widget->installEventFilter(new CursorRequestFilter(widget));
  Watch().push_back({widget, std::move(busy), false});
  SyncOne(Watch().back());
}

void SyncBusyCursors() {
  auto& watched = Watch();
  std::erase_if(watched, [](const Watched& w) { return w.widget.isNull(); });
  for (Watched& w : watched) SyncOne(w);
}

}  // namespace dlg
