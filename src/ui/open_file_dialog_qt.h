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
class QLineEdit;
class QModelIndex;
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

private:
    void GoTo(const std::string& folder);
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
    FolderWatch* watch_;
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
