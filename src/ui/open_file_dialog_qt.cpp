#include "ui/open_file_dialog_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>

#include "common/folder_path.h"
#include "ui/folder_listing.h"
#include "ui/folder_model_qt.h"
#include "ui/folder_reading_qt.h"
#include "ui/folder_watch_qt.h"

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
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
      watch_(new FolderWatch(this, [this] { List(); })) {
    setWindowTitle(QString::fromStdString(request.title));
    setSizeGripEnabled(true);

    lookIn_->setObjectName(QStringLiteral("lookInCombo"));
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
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

    name_->setObjectName(QStringLiteral("fileNameEdit"));
    typeChoice_->setObjectName(QStringLiteral("fileTypeCombo"));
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
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("File &name:"), name_), 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(label(QStringLiteral("Files of &type:"), typeChoice_), 3, 0);
    grid->addWidget(typeChoice_, 3, 1);
    grid->addWidget(buttons, 2, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(lookIn_, up_);
    setTabOrder(up_, list_);
    setTabOrder(list_, name_);
    setTabOrder(name_, typeChoice_);
    setTabOrder(typeChoice_, buttons);
    resize(620, 420);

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
    connect(open, &QPushButton::clicked, this, [this] { OpenWhatIsTyped(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ChooseType(0);
    GoTo(AbsoluteFolder(request.initialFolder, home_));
    name_->setFocus();
}

OpenFileDialog::~OpenFileDialog() = default;

void OpenFileDialog::GoTo(const std::string& folder) {
    if (folder.empty()) return;
    folder_ = folder;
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
    if (entry.isFolder) {
        // A name typed by hand stays; one that came from the list goes with its pick.
        if (name_->text() == pickedText_) name_->clear();
        pickedText_.clear();
        pickedName_.clear();
        return;
    }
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
    const std::string typed = picked ? pickedName_ : text.toStdString();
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
    choice_ = OpenFileChoice{path, FileNameOf(path)};
    accept();
}
