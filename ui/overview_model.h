#pragma once
// The overview's table: one row per node, in the order the nodes were first seen. A refill updates
// rows in place by their id and adds new ones at the end, so that a sort proxy above it keeps its
// order, and the view its selection, while the table refreshes.

#include <QAbstractTableModel>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/window_port.h"

namespace tally::ui {

class OverviewModel : public QAbstractTableModel {
  public:
    // What a column sorts by (OverviewRow::sortKeys).
    static constexpr int kSortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // Texts are translated in `context`.
    void setContent(const std::string& context, const std::vector<std::string>& columns,
                    const std::vector<OverviewRow>& rows);
    QString rowId(int row) const;
    bool answering(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::string context_;
    std::vector<std::string> columns_;
    std::vector<OverviewRow> rows_;
    std::unordered_map<std::string, std::size_t> rowOf_;  // id -> position in rows_
};

}  // namespace tally::ui
