/*
 * Feeds a Qt view with a folder's entries, filtered and sorted. `all_` holds every entry, hidden
 * ones too, with `positions_` as its index by name; `shown_` holds copies of those that pass the
 * filter, in row order. Replacing the entries or the patterns rebuilds the rows through a model
 * reset, while Merge and KeepOnly change them in place so that a view's selection survives. Except
 * for KeepOnly, whose removals leave the order intact, each of these ends by sorting again with
 * the last column and direction asked for.
 */
#include "ui/folder_model_qt.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QStyle>
#include <algorithm>

#include "inspection/field_display.h"
#include "ui/file_filter.h"

namespace {

// "Bin File" for "image.Bin", as desktops name a file's type by its extension.
QString TypeText(const FolderEntry& entry) {
    if (entry.isFolder) return QStringLiteral("Folder");
    const std::size_t dot = entry.name.find_last_of('.');
    // No dot, a leading dot alone (".profile") or a trailing one ("name.") gives no extension;
    // "a.tar.gz" counts as "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == entry.name.size())
        return QStringLiteral("File");
    return QStringLiteral("%1 File").arg(FolderModel::DisplayName(entry.name.substr(dot + 1)));
}

// "1 byte", "512 bytes", "959.93 KiB": Qt's own form says "1 bytes".
QString SizeText(std::uint64_t size) {
    if (size == 1) return QStringLiteral("1 byte");
    if (size < 1024) return QStringLiteral("%1 bytes").arg(size);
    return QLocale().formattedDataSize(static_cast<qint64>(size));
}

}  // namespace

QString FolderModel::DisplayName(const std::string& name) {
    return QString::fromStdString(DisplayNameText(name));
}

void FolderModel::SetEntries(std::vector<FolderEntry> entries) {
    all_ = std::move(entries);
    IndexAll();
    Refill();
}

void FolderModel::SetPatterns(std::vector<std::string> patterns) {
    patterns_ = std::move(patterns);
    Refill();
}

bool FolderModel::IsShown(const FolderEntry& entry) const {
    return !IsHiddenName(entry.name) &&
           (entry.isFolder || MatchesNamePatterns(entry.name, patterns_));
}

// The reset makes views drop their selection and current row. Sorting waits until the reset has
// ended because it sends layout signals of its own, which must not be nested in it.
void FolderModel::Refill() {
    beginResetModel();
    shown_.clear();
    for (const FolderEntry& entry : all_)
        if (IsShown(entry)) shown_.push_back({entry, DisplayName(entry.name)});
    endResetModel();
    sort(sortColumn_, sortOrder_);
}

void FolderModel::IndexAll() {
    positions_.clear();
    for (std::size_t at = 0; at < all_.size(); ++at) positions_[all_[at].name] = at;
}

void FolderModel::Merge(std::vector<FolderEntry> entries) {
    std::vector<Shown> added;
    bool updated = false;
    for (FolderEntry& entry : entries) {
        // A new name is given the place that the push_back below fills, so both must happen in the
        // same pass for `positions_` to stay true.
        const auto [known, isNew] = positions_.try_emplace(entry.name, all_.size());
        if (isNew) {
            if (IsShown(entry)) added.push_back({entry, DisplayName(entry.name)});
            all_.push_back(std::move(entry));
        } else {
            all_[known->second] = std::move(entry);
            updated = true;
        }
    }
    // With no rows the last index below would be row -1. An updated entry keeps its name, so the
    // row's display name still holds.
    if (updated && !shown_.empty()) {
        for (Shown& row : shown_) row.entry = all_[positions_.at(row.entry.name)];
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
    }
    if (!added.empty()) {
        const int first = rowCount();
        // Qt takes the last row inclusively: two entries added to three rows are rows 3 to 4. They
        // go in at the end, and the sort below moves them into place.
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        for (Shown& row : added) shown_.push_back(std::move(row));
        endInsertRows();
    }
    sort(sortColumn_, sortOrder_);
}

void FolderModel::KeepOnly(const std::set<std::string>& names) {
    std::erase_if(all_, [&](const FolderEntry& entry) { return !names.contains(entry.name); });
    // Erasing shifts the entries behind the gap, so the old places no longer hold.
    IndexAll();
    // From the bottom up, a removal does not move the rows still to be checked.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (names.contains(EntryAt(row).name)) continue;
        beginRemoveRows({}, row, row);
        shown_.erase(shown_.begin() + row);
        endRemoveRows();
    }
}

void FolderModel::sort(int column, Qt::SortOrder direction) {
    sortColumn_ = column;
    sortOrder_ = direction;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, which carry a view's selection and current row, know only row numbers.
    // The names are noted before the rows move so that each index can be pointed at its entry's
    // new row afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::string> namesBefore;
    for (const QModelIndex& index : before) namesBefore.push_back(EntryAt(index.row()).name);

    const auto byName = [](const Shown& a, const Shown& b) {
        // Names that differ only in case compare equal here, so their bytes decide: "A.img" comes
        // before "a.img".
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.entry.name < b.entry.name;
    };
    // Equal values fall through to the name, as does the name column, which needs no case of its
    // own.
    const auto less = [&](const Shown& shownA, const Shown& shownB) {
        const FolderEntry& a = shownA.entry;
        const FolderEntry& b = shownB.entry;
        switch (column) {
            case kSize:
                if (a.size != b.size) return a.size < b.size;
                break;
            case kType:
                if (const int order =
                        QString::compare(TypeText(a), TypeText(b), Qt::CaseInsensitive))
                    return order < 0;
                break;
            case kModified:
                if (a.modified != b.modified) return a.modified < b.modified;
                break;
        }
        return byName(shownA, shownB);
    };
    // Folders come first whichever way the list is sorted.
    std::stable_sort(shown_.begin(), shown_.end(), [&](const Shown& a, const Shown& b) {
        if (a.entry.isFolder != b.entry.isFolder) return a.entry.isFolder;
        // Descending swaps the arguments instead of negating the result: a negated comparison
        // would call equal entries less than each other, which std::stable_sort does not allow.
        return direction == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });

    QModelIndexList after;
    if (!before.isEmpty()) {
        std::unordered_map<std::string, int> rows;
        for (std::size_t row = 0; row < shown_.size(); ++row)
            rows.emplace(shown_[row].entry.name, static_cast<int>(row));
        for (qsizetype i = 0; i < before.size(); ++i) {
            const auto found = rows.find(namesBefore[static_cast<std::size_t>(i)]);
            after << (found == rows.end() ? QModelIndex()
                                          : index(found->second, before[i].column()));
        }
    }
    // Must come before layoutChanged, on which views read their persistent indexes again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int FolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    // Row() does not check its range, so a stale index has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FolderEntry& entry = EntryAt(index.row());
    if (role == Qt::DecorationRole && index.column() == kName)
        return QApplication::style()->standardIcon(entry.isFolder ? QStyle::SP_DirIcon
                                                                  : QStyle::SP_FileIcon);
    if (role == Qt::TextAlignmentRole && index.column() == kSize)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kName:
            return Row(index.row()).name;
        case kSize:
            // A folder's cell stays blank, while an empty file shows "0 bytes".
            return entry.isFolder ? QString() : SizeText(entry.size);
        case kType:
            return TypeText(entry);
        case kModified:
            // Local time in the locale's short form; sorting compares the raw seconds, not this
            // text.
            return QLocale().toString(QDateTime::fromSecsSinceEpoch(entry.modified),
                                      QLocale::ShortFormat);
    }
    return {};
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kName:
            return QStringLiteral("Name");
        case kSize:
            return QStringLiteral("Size");
        case kType:
            return QStringLiteral("Type");
        case kModified:
            return QStringLiteral("Date Modified");
    }
    return {};
}
