#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// Tells when a folder's entries change (a file copied in, renamed or removed), so that a
// listing can be made again. The folder is named by its bytes, as ListFolder names it, which
// QFileSystemWatcher cannot do. Changes close together are told once.
class FolderWatch final : public QObject {
public:
    FolderWatch(QObject* parent, std::function<void()> changed);
    ~FolderWatch() override;

    // Watches `folder` in place of the folder watched so far. A folder that cannot be watched
    // is simply not.
    void Watch(const std::string& folder);

private:
    void Drain();

    std::function<void()> changed_;
    int inotify_ = -1;
    int watch_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool told_ = false;
};
