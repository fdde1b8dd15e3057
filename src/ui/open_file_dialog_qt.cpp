#include "ui/open_file_dialog_qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>

#include "common/folder_path.h"
#include "forms/announcement_qt.h"
#include "ui/dialog_accessible_qt.h"
#include "ui/folder_listing.h"
#include "ui/folder_model_qt.h"
#include "ui/folder_reading_qt.h"
#include "ui/folder_watch_qt.h"

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    // Looks at the link itself, so a link to nothing still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool IsPattern(const std::string& typed) {
    return typed.find_first_of("*?") != std::string::npos && typed.find('/') == std::string::npos;
}

}  // namespace

OpenFileDialog::OpenFileDialog(QWidget* owner, const OpenFileRequest& request)
    : QDialog(owner),
      home_(HomeFolder()),
      types_(ParseFileFilter(request.filter)),
      model_(new FolderModel(this)),
      list_(new QTreeView(this)),
      lookIn_(new QComboBox(this)),
      name_(new QLineEdit(this)),
      typeChoice_(new QComboBox(this)),
      up_(new QToolButton(this)),
      places_(new QListWidget(this)),
      watch_(new FolderWatch(this, [this] { List(); })),
      completer_(new QCompleter(this)),
      completions_(new QStringListModel(this)) {
    setWindowTitle(QString::fromStdString(request.title));
    setSizeGripEnabled(true);

    lookIn_->setObjectName(QStringLiteral("lookInCombo"));
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ReadValueAsText(*lookIn_);
    up_->setObjectName(QStringLiteral("toParentButton"));
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(QStringLiteral("Parent Folder"));
    up_->setAccessibleName(QStringLiteral("Parent Folder"));
    up_->setAutoRaise(true);

    list_->setObjectName(QStringLiteral("treeView"));
    list_->setAccessibleName(QStringLiteral("Files"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSortingEnabled(true);
    list_->sortByColumn(FolderModel::kName, Qt::AscendingOrder);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(FolderModel::kName, QHeaderView::Stretch);
    SayCurrentRowOnFocus(*list_);

    // A few places, as every file dialog has them: home, the file system's root, and the folder
    // of the file last opened.
    places_->setObjectName(QStringLiteral("placesList"));
    places_->setAccessibleName(QStringLiteral("Places"));
    places_->setMaximumWidth(150);
    places_->setIconSize(QSize(16, 16));
    SayCurrentRowOnFocus(*places_);
    AddPlace(QStringLiteral("Home"), home_);
    AddPlace(QStringLiteral("File System"), "/");
    const std::string last = AbsoluteFolder(request.initialFolder, home_);
    if (last != home_ && last != "/") AddPlace(FolderModel::DisplayName(FileNameOf(last)), last);

    name_->setObjectName(QStringLiteral("fileNameEdit"));
    completer_->setModel(completions_);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    completer_->setMaxVisibleItems(12);
    name_->setCompleter(completer_);
    typeChoice_->setObjectName(QStringLiteral("fileTypeCombo"));
    ReadValueAsText(*typeChoice_);
    for (const FileFilterEntry& type : types_)
        typeChoice_->addItem(QString::fromStdString(type.description));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    open->setDefault(true);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* shown = new QLabel(text, this);
        shown->setBuddy(buddy);
        return shown;
    };
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("Look &in:"), lookIn_), 0, 0);
    grid->addWidget(lookIn_, 0, 1);
    grid->addWidget(up_, 0, 2);
    grid->addWidget(places_, 1, 0);
    grid->addWidget(list_, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("File &name:"), name_), 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(label(QStringLiteral("Files of &type:"), typeChoice_), 3, 0);
    grid->addWidget(typeChoice_, 3, 1);
    grid->addWidget(buttons, 2, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(lookIn_, up_);
    setTabOrder(up_, places_);
    setTabOrder(places_, list_);
    setTabOrder(list_, name_);
    setTabOrder(name_, typeChoice_);
    setTabOrder(typeChoice_, buttons);
    resize(700, 440);

    connect(up_, &QToolButton::clicked, this, [this] { GoTo(FolderOf(folder_)); });
    connect(lookIn_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < lookInFolders_.size())
            GoTo(lookInFolders_[static_cast<std::size_t>(index)]);
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Picked(current); });
    connect(list_, &QTreeView::activated, this, [this](const QModelIndex& at) { Activated(at); });
    connect(typeChoice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { ChooseType(index); });
    const auto goToPlace = [this](QListWidgetItem* item) {
        const int row = places_->row(item);
        if (row >= 0 && static_cast<std::size_t>(row) < placeFolders_.size())
            GoTo(placeFolders_[static_cast<std::size_t>(row)]);
    };
    connect(places_, &QListWidget::itemClicked, this, goToPlace);
    connect(places_, &QListWidget::itemActivated, this, goToPlace);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { Complete(text); });
    // A completion taken (Return in the list, or a click) is what Return does with a typed
    // name: a folder is entered, a file chosen. The list takes that Return for itself.
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            [this] { QTimer::singleShot(0, this, [this] { OpenWhatIsTyped(); }); });
    // Return on a place goes there, and is not also the dialog's Open.
    places_->installEventFilter(this);
    // Return while completions show but none is taken is the Return of the name box.
    completer_->popup()->installEventFilter(this);
    connect(open, &QPushButton::clicked, this, [this] { OpenWhatIsTyped(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ChooseType(0);
    GoTo(AbsoluteFolder(request.initialFolder, home_), false);
    name_->setFocus();
}

void OpenFileDialog::AddPlace(const QString& name, const std::string& folder) {
    auto* item = new QListWidgetItem(
        style()->standardIcon(folder == home_ ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon), name,
        places_);
    item->setToolTip(FolderModel::DisplayName(folder));
    placeFolders_.push_back(folder);
}

OpenFileDialog::~OpenFileDialog() = default;

void OpenFileDialog::GoTo(const std::string& folder, bool said) {
    if (folder.empty()) return;
    folder_ = folder;
    // Where the focus is elsewhere (the name box, the button above), a reader is told.
    if (said)
        forms::Announce(*this, FolderModel::DisplayName(
                                   FileNameOf(folder_).empty() ? folder_ : FileNameOf(folder_)));
    lookInFolders_.clear();
    lookIn_->clear();
    for (std::string step = folder_;; step = FolderOf(step)) {
        lookInFolders_.push_back(step);
        lookIn_->addItem(style()->standardIcon(QStyle::SP_DirIcon), FolderModel::DisplayName(step));
        if (FolderOf(step) == step || FolderOf(step).empty()) break;
    }
    up_->setEnabled(FolderOf(folder_) != folder_);
    if (name_->text() == pickedText_) name_->clear();
    pickedText_.clear();
    pickedName_.clear();
    model_->SetEntries({});
    reading_.reset();
    watch_->Watch(folder_);
    List();
}

void OpenFileDialog::List() {
    // One listing of a folder at a time: while one waits on storage, another would wait too.
    if (reading_) {
        listAgain_ = true;
        return;
    }
    listAgain_ = false;
    found_.clear();
    reading_ = std::make_unique<FolderReading>(
        *this, folder_,
        [this](std::vector<FolderEntry> entries, bool done) { Arrived(std::move(entries), done); });
}

void OpenFileDialog::Arrived(std::vector<FolderEntry> entries, bool done) {
    for (const FolderEntry& entry : entries) found_.insert(entry.name);
    // Merged, so that the row that has the focus stays where it is while more come.
    model_->Merge(std::move(entries));
    if (!done) return;
    model_->KeepOnly(found_);
    reading_.reset();
    if (listAgain_) List();
}

void OpenFileDialog::ChooseType(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= types_.size()) return;
    model_->SetPatterns(NamePatterns(types_[static_cast<std::size_t>(index)].pattern));
}

std::string OpenFileDialog::PathAt(const QModelIndex& index) const {
    return JoinedPath(folder_, model_->EntryAt(index.row()).name);
}

void OpenFileDialog::Picked(const QModelIndex& current) {
    if (!current.isValid()) return;
    const FolderEntry& entry = model_->EntryAt(current.row());
    // A folder never fills the name box; while that is empty, Open enters the current folder.
    if (entry.isFolder) {
        // A name typed by hand stays; one that came from the list goes with its pick.
        if (name_->text() == pickedText_) name_->clear();
        pickedText_.clear();
        pickedName_.clear();
        return;
    }
    // The shown text may differ from the bytes, so both are kept, and OpenWhatIsTyped goes back to
    // the bytes.
    pickedName_ = entry.name;
    pickedText_ = FolderModel::DisplayName(entry.name);
    name_->setText(pickedText_);
}

void OpenFileDialog::Activated(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (model_->EntryAt(index.row()).isFolder)
        GoTo(PathAt(index));
    else
        Choose(PathAt(index));
}

void OpenFileDialog::OpenWhatIsTyped() {
    if (choice_) return;
    const QString text = name_->text();
    if (text.isEmpty()) {
        const QModelIndex current = list_->currentIndex();
        if (current.isValid() && model_->EntryAt(current.row()).isFolder) GoTo(PathAt(current));
        return;
    }
    const bool picked = !pickedName_.empty() && text == pickedText_;
    const std::string typed = picked ? pickedName_ : BytesOfTyped(text);
    const std::string path =
        picked ? JoinedPath(folder_, typed) : PathOfTypedName(folder_, typed, home_);
    if (IsFolder(path)) {
        name_->clear();
        GoTo(NormalPath(path));
    } else if (!picked && IsPattern(typed) && !Exists(path)) {
        // A typed pattern lists what it matches, as file dialogs have always done.
        model_->SetPatterns(NamePatterns(typed));
        name_->clear();
    } else {
        Choose(NormalPath(path));
    }
}

void OpenFileDialog::Choose(const std::string& path) {
    if (choice_) return;
    // Set before accept() ends the dialog, so the choice is there once the result is known.
    choice_ = OpenFileChoice{path, FileNameOf(path)};
    accept();
}

std::string OpenFileDialog::BytesOfTyped(const QString& text) const {
    // A completion, or a folder completed and typed on from: the bytes it stood for.
    for (const auto& [shown, bytes] : completed_) {
        if (text == shown) return bytes;
        if (shown.endsWith(QLatin1Char('/')) && text.startsWith(shown))
            return bytes + text.mid(shown.size()).toStdString();
    }
    return text.toStdString();
}

void OpenFileDialog::Complete(const QString& typed) {
    // The folder the text leads into, and what it is typed as: "~/firmware/f" completes from
    // ~/firmware, "f" from the folder shown.
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    const QString typedFolder = slash < 0 ? QString() : typed.left(slash + 1);
    const std::string folder =
        slash < 0 ? folder_
                  : NormalPath(PathOfTypedName(folder_, BytesOfTyped(typedFolder), home_));
    if (folder == completingFolder_ && typedFolder == completingTyped_) return;
    completingFolder_ = folder;
    completingTyped_ = typedFolder;
    completed_.clear();
    completions_->setStringList({});
    completing_ = std::make_unique<FolderReading>(
        *this, folder, [this, folder, typedFolder](std::vector<FolderEntry> entries, bool done) {
            Completions(folder, typedFolder, std::move(entries), done);
        });
}

void OpenFileDialog::Completions(const std::string& folder, const QString& typedFolder,
                                 std::vector<FolderEntry> entries, bool done) {
    QStringList shown = completions_->stringList();
    for (const FolderEntry& entry : entries) {
        // Dot files only when asked for, as in the list.
        const QString typedName = name_->text().mid(typedFolder.size());
        if (IsHiddenName(entry.name) && !typedName.startsWith(QLatin1Char('.'))) continue;
        QString text = typedFolder + FolderModel::DisplayName(entry.name);
        std::string bytes = JoinedPath(folder, entry.name);
        if (entry.isFolder) {
            text += QLatin1Char('/');
            bytes += '/';
        }
        shown << text;
        completed_.emplace_back(text, bytes);
    }
    shown.sort(Qt::CaseInsensitive);
    completions_->setStringList(shown);
    if (done) completing_.reset();
    // Offered as soon as some have come, while the user is still typing there.
    if (name_->hasFocus() && name_->text().startsWith(typedFolder) && !shown.isEmpty()) {
        completer_->setCompletionPrefix(name_->text());
        if (completer_->completionCount() > 0) completer_->complete();
    }
}

bool OpenFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    if (watched == places_) {
        if (QListWidgetItem* item = places_->currentItem()) emit places_->itemActivated(item);
        return true;
    }
    if (watched == completer_->popup() && !completer_->popup()->currentIndex().isValid()) {
        completer_->popup()->hide();
        OpenWhatIsTyped();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
