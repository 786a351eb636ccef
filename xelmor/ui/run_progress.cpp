#include "xelmor/ui/run_progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace xelmor {

namespace {

ProgressTiming g_timing;

// How often the waiting window looks at the worker.
constexpr int kPollMs = 25;
// The progress bar's steps.
constexpr int kBarSteps = 1000;

// While a run is waited for, the mouse and the keyboard reach only the progress dialog: no
// command can start and nothing can change the parameters the run reads.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    QWidget* allowed = nullptr; // the progress dialog, once shown

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && allowed && widget->window() == allowed)
            return false;
        // Input that arrives at a window first goes on to its widget, where it is judged.
        if (watched->isWindowType() && event->type() != QEvent::Close)
            return false;
        return true;
    }
};

} // namespace

void SetProgressTiming(const ProgressTiming& timing) {
    g_timing = timing;
}

void RunWithProgress(QWidget* parent, const std::function<void(const RunProgress&)>& job) {
    struct Shared {
        std::atomic<long long> done{0}, total{0};
        std::atomic<bool> cancel{false};
    };
    auto shared = std::make_shared<Shared>();
    const RunProgress progress = [shared](long long done, long long total) {
        shared->done = done;
        shared->total = total;
        return !shared->cancel.load();
    };
    std::future<void> worker = std::async(std::launch::async, [&job, &progress] { job(progress); });
    if (worker.wait_for(std::chrono::milliseconds(g_timing.blockMs)) == std::future_status::ready) {
        worker.get();
        return;
    }

    InputBlocker blocker;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> dialog;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            loop.quit();
            return;
        }
        if (!dialog && clock.elapsed() >= g_timing.showMs - g_timing.blockMs) {
            dialog =
                std::make_unique<QProgressDialog>(QStringLiteral("Simulating the pattern..."),
                                                  QStringLiteral("Cancel"), 0, kBarSteps, parent);
            dialog->setWindowTitle(QStringLiteral("Xelmor"));
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            // Cancel hides the dialog; the run stops within a moment.
            blocker.allowed = dialog.get();
            dialog->show();
        }
        if (dialog && dialog->wasCanceled())
            shared->cancel = true;
        if (dialog && !shared->cancel) {
            const long long total = shared->total, done = shared->done;
            if (total > 0)
                dialog->setValue(static_cast<int>(kBarSteps * done / total));
        }
    });
    poll.start(kPollMs);
    loop.exec();
    poll.stop();
    dialog.reset();
    worker.get();
}

} // namespace xelmor
