#include "ui/folder_watch_qt.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace {

// How long changes are gathered before one new listing: a copy of a large image changes the
// folder many times.
constexpr int kGatherMs = 150;

}  // namespace

FolderWatch::FolderWatch(QObject* parent, std::function<void()> changed)
    : QObject(parent),
      changed_(std::move(changed)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (inotify_ < 0) return;
    notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

FolderWatch::~FolderWatch() {
    delete notifier_;
    if (inotify_ >= 0) close(inotify_);
}

void FolderWatch::Watch(const std::string& folder) {
    if (inotify_ < 0) return;
    if (watch_ >= 0) inotify_rm_watch(inotify_, watch_);
    watch_ = inotify_add_watch(inotify_, folder.c_str(),
                               IN_ONLYDIR | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
}

void FolderWatch::Drain() {
    alignas(inotify_event) std::array<char, 4096> events{};
    bool any = false;
    while (read(inotify_, events.data(), events.size()) > 0) any = true;
    // Events of a watch already given up may still arrive; one listing too many is harmless.
    if (!any || told_) return;
    told_ = true;
    QTimer::singleShot(kGatherMs, this, [this] {
        told_ = false;
        changed_();
    });
}
