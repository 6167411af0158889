#pragma once

#include <QString>

// The update ids the fleet controller announces and the fleet page listens to.
namespace FleetUpdateIds {

inline const QString pcHome = QStringLiteral("pc_home");
inline const QString dataTable = QStringLiteral("data_table");
inline const QString dataPager = QStringLiteral("data_pager");
inline const QString segmentButton = QStringLiteral("segment_button");
inline const QString scanProgress = QStringLiteral("scan_progress_indicator");
inline const QString homeSearch = QStringLiteral("home_search");
inline const QString customColumnsDialog = QStringLiteral("custom_columns_dialog");

} // namespace FleetUpdateIds
