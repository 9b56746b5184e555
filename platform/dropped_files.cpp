/*
 * Picks the local file paths out of a drag's URL list, skipping remote URLs and accepting null
 * data.
 */
#include "platform/dropped_files.h"

#include <QMimeData>
#include <QUrl>

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (data != nullptr) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files << url.toLocalFile();
            }
        }
    }
    return files;
}
