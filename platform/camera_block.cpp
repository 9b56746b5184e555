/*
 * Hands the latest screen picture to other processes through a fixed-size POSIX shared-memory
 * object. The writer, CameraBlock, creates or takes over the block in Create, which checks owner
 * and mode, takes an exclusive flock it keeps while its descriptor is open, sizes and maps the
 * block and clears the valid word; Publish then writes header and pixels and sets valid last with
 * release ordering. The reader, CameraBlockReader, maps the block read-only after the same
 * ownership check and trusts a picture only while valid is 1 and its lock probe finds a writer's
 * exclusive lock held. Removed tells a reader when the name was unlinked so it can open the block
 * again.
 */
#include "platform/camera_block.h"

#include "platform/image.h"
#include "platform/image_codecs.h"
#include "platform/system_errors.h"

#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = 0600;

// Header words are little-endian whatever the host's byte order, matching what readers decode with
// Load32.
void Store32(uint8_t* at, uint32_t value)
{
    qToLittleEndian(value, at);
}

uint32_t Load32(const uint8_t* at)
{
    return qFromLittleEndian<uint32_t>(at);
}

// valid is the reader's only signal: it is written last, and read first, with ordering.
std::atomic_ref<uint32_t> ValidWord(uint8_t* data)
{
    // The mapping starts on a page boundary, so offset 12 keeps the word aligned as atomic_ref
    // requires.
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(data + camera::kValidOffset));
}

// A reader's shared lock is held only for a moment: a busy lock is tried again for a while
// before it counts as another writer's.
bool TakeWriterLock(int fd)
{
    // 100 tries about one millisecond apart ride out a reader's brief shared lock.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        // Other errors end at once; Create inspects errno after a failure to tell a busy lock from
        // these.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        usleep(1000);
    }
    return false;
}

bool WriterHolds(int fd)
{
    // A shared lock is granted unless some descriptor holds the exclusive one, so a granted lock
    // is dropped at once and means no writer; EWOULDBLOCK means a writer holds it, and any other
    // error counts as none.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool OwnBlock(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

QString camera::BlockName()
{
    const QString chosen = qEnvironmentVariable("ORVANTA_CAMERA_BLOCK");
    return chosen.isEmpty() ? QStringLiteral("/Orvanta_VirtualCam") : chosen;
}

CameraBlock::~CameraBlock()
{
    // Unmapping and closing fd_ gives up the writer's flock; the name stays.
    if (data_ != nullptr) {
        munmap(data_, camera::kBlockBytes);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool CameraBlock::Create(const QString& name, QString& failure)
{
    const QByteArray path = name.toLocal8Bit();
    const QString createError = QStringLiteral("Error create memory file");
    // Reset so that HeldElsewhere describes this call only.
    heldElsewhere_ = false;
    // O_NOFOLLOW: a link planted under the name must not lead the picture somewhere else.
    int fd = shm_open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        failure = createError + QLatin1Char('\n') + name + QStringLiteral(": ") + ErrnoText(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        failure = createError + QLatin1Char('\n') + name + QStringLiteral(": not a shared memory block");
        return false;
    }
    if (info.st_uid != geteuid()) {
        close(fd);
        heldElsewhere_ = true;
        failure = createError + QLatin1Char('\n') + name +
                  QStringLiteral(" belongs to another user; the camera feed stays off.");
        return false;
    }
    if ((info.st_mode & 07777) != kOwnerOnly) {
        // Our own block from a laxer time: others may hold it open, so it is replaced, not
        // merely narrowed.
        close(fd);
        // O_EXCL makes the re-creation fail if another object took the name in between; fchmod
        // then sets exactly 0600, whatever the umask removed.
        shm_unlink(path.constData());
        fd = shm_open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
        if (fd < 0 || fchmod(fd, kOwnerOnly) != 0) {
            failure = createError + QLatin1Char('\n') + name + QStringLiteral(": ") + ErrnoText(errno);
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        // The fresh object is empty, so it is always sized below.
        info.st_size = 0;
    }
    // The lock comes before ftruncate so a live writer's block is never resized under it.
    if (!TakeWriterLock(fd)) {
        // EWOULDBLOCK after the retries means another writer keeps the lock.
        heldElsewhere_ = errno == EWOULDBLOCK;
        close(fd);
        failure = createError + QLatin1Char('\n') + name + QStringLiteral(": another program writes it.");
        return false;
    }
    if (info.st_size != static_cast<off_t>(camera::kBlockBytes) &&
        ftruncate(fd, static_cast<off_t>(camera::kBlockBytes)) != 0) {
        failure = createError + QLatin1Char('\n') + name + QStringLiteral(": ") + ErrnoText(errno);
        close(fd);
        return false;
    }
    void* mapped = mmap(nullptr, camera::kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        close(fd);
        failure = QStringLiteral("Error create file map data");
        return false;
    }
    data_ = static_cast<uint8_t*>(mapped);
    // fd_ stays open as long as the mapping, because closing it would release the lock.
    fd_ = fd;
    name_ = name;
    // What an earlier writer left is no current picture.
    ValidWord(data_).store(0, std::memory_order_release);
    return true;
}

void CameraBlock::ClearStale(const QString& name)
{
    // Opened without O_CREAT: when there is no block there is nothing to clear.
    const int fd = shm_open(name.toLocal8Bit().constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    // Only our own full-size block whose exclusive lock is free, that is with no live writer; the
    // lock taken here is released by the close below.
    if (fstat(fd, &info) == 0 && OwnBlock(info) && info.st_size >= static_cast<off_t>(camera::kBlockBytes) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        void* mapped = mmap(nullptr, camera::kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            ValidWord(static_cast<uint8_t*>(mapped)).store(0, std::memory_order_release);
            munmap(mapped, camera::kBlockBytes);
        }
    }
    close(fd);
}

void CameraBlock::Publish(const Image24& picture)
{
    if (data_ == nullptr || picture.Width() != static_cast<int>(camera::kWidth) ||
        picture.Height() != static_cast<int>(camera::kHeight)) {
        return;
    }
    Store32(data_ + camera::kWidthOffset, camera::kWidth);
    Store32(data_ + camera::kHeightOffset, camera::kHeight);
    Store32(data_ + camera::kBytesPerPixelOffset, camera::kBytesPerPixel);
    WriteDibPixels(picture, {data_ + camera::kPixelsOffset, camera::kPixelBytes});
    // Stored last with release ordering, so a reader that loads 1 with acquire also sees the
    // header and pixels written before it.
    ValidWord(data_).store(qToLittleEndian(uint32_t{1}), std::memory_order_release);
}

void CameraBlock::ClearValid()
{
    if (data_ != nullptr) {
        ValidWord(data_).store(0, std::memory_order_release);
    }
}

bool CameraBlock::Remove()
{
    if (data_ == nullptr) {
        return true;
    }
    const bool unmapped = munmap(data_, camera::kBlockBytes) == 0;
    data_ = nullptr;
    // Unlinking turns readers' Removed() true, and closing fd_ releases the lock; only munmap's
    // outcome is reported.
    shm_unlink(name_.toLocal8Bit().constData());
    close(fd_);
    fd_ = -1;
    return unmapped;
}

CameraBlockReader::~CameraBlockReader()
{
    Close();
}

bool CameraBlockReader::Open(const QString& name)
{
    // Any earlier mapping is dropped first, so Open also serves to reopen.
    Close();
    const int fd = shm_open(name.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // A block planted by someone else could show anything under our name.
    if (fstat(fd, &info) != 0 || !OwnBlock(info) || info.st_size < static_cast<off_t>(camera::kBlockBytes)) {
        close(fd);
        return false;
    }
    // Only ownership and size are checked here; the header words are left to HeaderValid.
    void* mapped = mmap(nullptr, camera::kBlockBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        close(fd);
        return false;
    }
    data_ = static_cast<const uint8_t*>(mapped);
    fd_ = fd;
    return true;
}

void CameraBlockReader::Close()
{
    if (data_ != nullptr) {
        munmap(const_cast<uint8_t*>(data_), camera::kBlockBytes);
        data_ = nullptr;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool CameraBlockReader::Removed() const
{
    struct stat info {};
    // After shm_unlink an object that is still open has a link count of 0, which fstat reports
    // here.
    return fd_ < 0 || fstat(fd_, &info) != 0 || info.st_nlink == 0;
}

bool CameraBlockReader::HeaderValid() const
{
    return data_ != nullptr && Load32(data_ + camera::kWidthOffset) == camera::kWidth &&
           Load32(data_ + camera::kHeightOffset) == camera::kHeight &&
           Load32(data_ + camera::kBytesPerPixelOffset) == camera::kBytesPerPixel;
}

bool CameraBlockReader::PictureValid() const
{
    if (data_ == nullptr) {
        return false;
    }
    // The acquire load pairs with the writer's release store of valid.
    const auto& word = *reinterpret_cast<const uint32_t*>(data_ + camera::kValidOffset);
    // A writer that died left its last picture marked valid, but not its lock.
    return qFromLittleEndian(__atomic_load_n(&word, __ATOMIC_ACQUIRE)) == 1 && WriterHolds(fd_);
}

std::span<const uint8_t> CameraBlockReader::Pixels() const
{
    if (data_ == nullptr) {
        return {};
    }
    // A view into the mapping, good only until Close or the next Open.
    return {data_ + camera::kPixelsOffset, camera::kPixelBytes};
}
