#pragma once

#include <QAbstractTableModel>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/folder_listing.h"

// One folder's entries as the open-file dialog lists them: its folders, then the files that
// match the chosen type's patterns, dot files left out; each name shown as the window shows
// names, and its bytes kept for the choice.
class FolderModel final : public QAbstractTableModel {
public:
    enum Column { kName, kSize, kType, kModified, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    // Lists `entries` in place of the folder shown so far.
    void SetEntries(std::vector<FolderEntry> entries);
    // Adds each of `entries`, or takes it in place of the entry of the same name, keeping the
    // row that has the focus and what is selected: a listing comes in batches.
    void Merge(std::vector<FolderEntry> entries);
    // Leaves out every entry whose name is not among `names`: what a new listing did not find.
    void KeepOnly(const std::set<std::string>& names);
    // Files now shown are those matching one of `patterns` (Windows patterns, NamePatterns).
    void SetPatterns(std::vector<std::string> patterns);

    const FolderEntry& EntryAt(int row) const { return Row(row).entry; }
    static QString DisplayName(const std::string& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // An entry with its shown name, made once: sorting compares it many times.
    struct Shown {
        FolderEntry entry;
        QString name;
    };

    const Shown& Row(int row) const { return shown_[static_cast<std::size_t>(row)]; }
    bool IsShown(const FolderEntry& entry) const;
    void Refill();

    void IndexAll();

    std::vector<FolderEntry> all_;
    std::unordered_map<std::string, std::size_t> positions_;  // each name's place in all_
    std::vector<Shown> shown_;
    std::vector<std::string> patterns_{"*"};
    int sortColumn_ = kName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
