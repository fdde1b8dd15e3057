#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/file_filter.h"
#include "ui/file_picker.h"
#include "ui/folder_listing.h"

class FolderModel;
class FolderReading;
class FolderWatch;
class QComboBox;
class QCompleter;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QStringListModel;
class QToolButton;
class QTreeView;

// The Linux open-file dialog. Qt's own lists only names that are UTF-8 and hands back text,
// so a file whose name is other bytes could be neither seen nor opened; this one lists a
// folder by its bytes (ListFolder) and gives back the bytes of the name picked. Its filter
// matches as Windows matches, and it takes any typed name, existing or not, as its choice.
class OpenFileDialog final : public QDialog {
    Q_OBJECT

public:
    OpenFileDialog(QWidget* owner, const OpenFileRequest& request);
    ~OpenFileDialog() override;

    // The folder shown, as the system's bytes.
    const std::string& Folder() const { return folder_; }
    // The file chosen, once the dialog is accepted.
    const std::optional<OpenFileChoice>& Choice() const { return choice_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `said`: the folder is announced, as one the user went to rather than the one the
    // dialog opened in.
    void GoTo(const std::string& folder, bool said = true);
    void AddPlace(const QString& name, const std::string& folder);
    void Complete(const QString& typed);
    void Completions(const std::string& folder, const QString& typedFolder,
                     std::vector<FolderEntry> entries, bool done);
    std::string BytesOfTyped(const QString& text) const;
    void List();
    void Arrived(std::vector<FolderEntry> entries, bool done);
    void ChooseType(int index);
    void Picked(const QModelIndex& current);
    void Activated(const QModelIndex& index);
    void OpenWhatIsTyped();
    void Choose(const std::string& path);
    std::string PathAt(const QModelIndex& index) const;

    std::string folder_;
    std::string home_;
    std::vector<FileFilterEntry> types_;
    std::vector<std::string> lookInFolders_;
    FolderModel* model_;
    QTreeView* list_;
    QComboBox* lookIn_;
    QLineEdit* name_;
    QComboBox* typeChoice_;
    QToolButton* up_;
    QListWidget* places_;
    std::vector<std::string> placeFolders_;
    FolderWatch* watch_;
    // Completion of what is typed: the names of the folder the typed text leads into, listed in
    // the background; each completion's text and the bytes it stands for, as a name that is no
    // UTF-8 shows as other text.
    QCompleter* completer_;
    QStringListModel* completions_;
    std::unique_ptr<FolderReading> completing_;
    std::string completingFolder_;
    QString completingTyped_;
    std::vector<std::pair<QString, std::string>> completed_;
    // What the name box shows of the entry last picked in the list, and that entry's bytes:
    // the text alone names no file when the name is not UTF-8 or holds a control character.
    QString pickedText_;
    std::string pickedName_;
    // The listing under way, given up when the folder changes or the dialog goes; the names it
    // has found so far; and whether the folder changed again while it ran.
    std::unique_ptr<FolderReading> reading_;
    std::set<std::string> found_;
    bool listAgain_ = false;
    std::optional<OpenFileChoice> choice_;
};
