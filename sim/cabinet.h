#pragma once
// A reader of Microsoft cabinet archives as the device's installer takes them: one cabinet (no
// sets spanning several), folders stored or MSZIP-compressed, checksums checked where present.
// Everything is read from memory and nothing is trusted: an archive whose sizes, offsets, counts
// or checksums disagree with its bytes is refused as a whole.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr qint64 kMaxCabinetBytes = 16 << 20;
inline constexpr qint64 kMaxCabinetContent = 64 << 20;  // all files together, uncompressed
inline constexpr int kMaxCabinetFiles = 512;

struct CabinetFile {
    QString name;
    QByteArray data;
    uint16_t attributes = 0;
};

// The archive's files in their order; false with `error` saying why the archive was refused.
bool ReadCabinet(const QByteArray& bytes, std::vector<CabinetFile>& files, QString& error);
