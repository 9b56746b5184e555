#pragma once
// Files dragged in from the desktop.

#include <QStringList>

class QMimeData;

// The local files among the URLs of dragged data, in their order; empty for none or no data.
QStringList LocalFiles(const QMimeData* data);
