#include "ui/folder_reading_qt.h"

#include <QMetaObject>
#include <QObject>

#include <signal.h>

#include <mutex>
#include <system_error>
#include <thread>

// What the listing thread and the user-interface thread share. The thread only ever posts to
// the receiver while holding the lock and while the listing is wanted, so nothing reaches a
// receiver that has gone or a listing given up.
struct FolderReading::Shared {
    std::mutex lock;
    QObject* receiver = nullptr;  // null once the listing is given up
    int process = 0;              // the listing's own process while it may be killed
    Arrived arrived;
    std::vector<FolderEntry> waiting;
    bool done = false;
    bool posted = false;

    // Under `lock`: has the user-interface thread take what waits, once per batch.
    void Post(const std::shared_ptr<Shared>& self) {
        if (posted || !receiver) return;
        posted = true;
        QMetaObject::invokeMethod(
            receiver, [self] { self->Deliver(); }, Qt::QueuedConnection);
    }

    // On the user-interface thread.
    void Deliver() {
        std::vector<FolderEntry> entries;
        bool last = false;
        {
            const std::lock_guard<std::mutex> held(lock);
            posted = false;
            if (!receiver) return;
            entries.swap(waiting);
            last = done;
        }
        // `arrived` may give this listing up, which takes the lock: called without it.
        arrived(std::move(entries), last);
    }
};

FolderReading::FolderReading(QObject& receiver, const std::string& folder, Arrived arrived)
    : shared_(std::make_shared<Shared>()) {
    shared_->receiver = &receiver;
    shared_->arrived = std::move(arrived);
    const auto list = [shared = shared_, folder] {
        ListFolderApart(
            folder,
            [&](FolderEntry entry) {
                const std::lock_guard<std::mutex> held(shared->lock);
                if (!shared->receiver) return false;
                shared->waiting.push_back(std::move(entry));
                shared->Post(shared);
                return true;
            },
            [&](int process) {
                const std::lock_guard<std::mutex> held(shared->lock);
                shared->process = process;
            },
            [&] {
                const std::lock_guard<std::mutex> held(shared->lock);
                shared->process = 0;
            });
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->done = true;
        shared->Post(shared);
    };
    try {
        std::thread(list).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the folder lists as empty.
        const std::lock_guard<std::mutex> held(shared_->lock);
        shared_->done = true;
        shared_->Post(shared_);
    }
}

FolderReading::~FolderReading() {
    const std::lock_guard<std::mutex> held(shared_->lock);
    shared_->receiver = nullptr;
    // A listing process waiting on storage dies once the storage lets it; until then it holds
    // up nothing of this one.
    if (shared_->process > 0) kill(shared_->process, SIGKILL);
}
