#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace tambu {

/// Byte-range locks that exclude every other LockFile on the same file, in this process or on another workstation.
/// They end with the object or with the process, so a crash leaves nothing to clean up.
///
/// An SMB server neither converts, merges nor splits one holder's locks. So a range that overlaps one that is held
/// here, or is given back otherwise than it was taken, is a std::logic_error on every file system. The server also
/// keeps others from reading locked bytes: put no data there.
///
/// An SMB client may serve a new open of a file through the server's handle of an earlier one on the same mount, in
/// another process too, when their flags agree. The server counts locks by handle, so two users on one workstation
/// would then share their locks, and a lock that one of them lost in dying would stay until the other leaves. So each
/// mode has a descriptor of its own that no other open can be given.
class LockFile {
public:
    enum class Mode { Shared, Exclusive };

    enum class Access {
        ReadOnly, ///< for shared locks alone
        ReadWrite,
        Create, ///< when the file is missing
    };

    struct Range {
        std::int64_t start = 0;
        std::int64_t length = 1;

        constexpr std::int64_t end() const { return start + length; }
        constexpr bool overlaps(Range other) const { return start < other.end() && other.start < end(); }
        bool operator==(const Range&) const = default;
    };

    /// Throws Failure when the file cannot be opened.
    LockFile(const QString& path, Access access);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    /// After a refusal everything is as it was.
    [[nodiscard]] bool lock(Range range, std::chrono::milliseconds wait, Mode mode = Mode::Exclusive);
    /// Takes all the ranges or none, and holds none of them while it waits.
    [[nodiscard]] bool lockAll(std::span<const Range> ranges, std::chrono::milliseconds wait,
                               Mode mode = Mode::Exclusive);
    void unlock(Range range);

    /// Makes this machine ask the file server for the file's length, which it would otherwise remember for a while.
    void refreshLength() const;

    /// Whether a new open of the path reaches the file that this one holds. A file that has been deleted, but that
    /// others still hold open, fails this on every file system; an SMB server keeps its name until the last close.
    bool isStillNamed(const QString& path) const;

private:
    struct Held {
        Range range;
        Mode mode;
    };

    int descriptorFor(Mode mode);
    bool tryLockAll(std::span<const Range> ranges, int descriptor, Mode mode) const;

    QString m_path;
    int m_forExclusive = -1; ///< write-only
    int m_forShared = -1;    ///< read-only; opened when first needed
    std::vector<Held> m_held;
};

} // namespace tambu
