// TStream and its file, memory and string streams.
#include "host/classes/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/classes/ScopeGuard.h"
#include "host/classes/Filer.h"

namespace host {

// --- TStream -------------------------------------------------------------------------------------------------------

int64_t TStream::GetSize() {
    // Measures by seeking to the end and back, so it needs a seekable stream; the caller finds the
    // position where it was.
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t NewSize) {
    (void)NewSize;
    // ClassName is virtual, so the message names the actual stream class that did not override
    // SetSize.
    throw EStreamError(std::string("A ") + ClassName() + " cannot change its size");
}

// Loops because one Read may deliver fewer bytes than asked for. A result of 0 means end of data
// or a failure, and both become EReadError; the bytes delivered before that are already consumed.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    if (Count < 0) throw EReadError("Stream read error");
    auto* p = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        int64_t n = Read(p, Count);
        if (n <= 0) throw EReadError("Stream read error");
        p += n;
        Count -= n;
    }
}

// Repeats after partial writes until all Count bytes are taken. When it raises, the earlier part
// may already be in the stream.
void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count < 0) throw EWriteError("Stream write error");
    auto* p = static_cast<const uint8_t*>(Buffer);
    while (Count > 0) {
        int64_t n = Write(p, Count);
        if (n <= 0) throw EWriteError("Stream write error");
        p += n;
        Count -= n;
    }
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
    if (Source == nullptr) throw EInvalidArgument("CopyFrom needs a source stream");
    // Count 0 stands for the whole source from its start, wherever it was positioned; other counts
    // copy from the source's current position.
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    int64_t total = Count;
    uint8_t buf[64 * 1024];
    while (Count > 0) {
        // Caps each round at the buffer size: 150000 bytes go as 65536, 65536 and 18928.
        int64_t n = Count < static_cast<int64_t>(sizeof buf) ? Count : static_cast<int64_t>(sizeof buf);
        Source->ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        Count -= n;
    }
    return total;
}

// The writer and reader move a few bytes at a time; other streams than memory ones go through a memory buffer so
// that a file sees one large transfer instead of one system call per value.
void TStream::WriteComponent(TComponent* Instance) {
    if (dynamic_cast<TMemoryStream*>(this) != nullptr) {
        TWriter writer(this);
        writer.WriteRootComponent(Instance);
        return;
    }
    // The component is complete in memory before this stream gets its first byte, so an error
    // raised while writing it leaves this stream untouched.
    TMemoryStream buffer;
    TWriter writer(&buffer);
    writer.WriteRootComponent(Instance);
    WriteBuffer(buffer.Memory(), buffer.GetSize());
}

TComponent* TStream::ReadComponent(TComponent* Instance) {
    if (dynamic_cast<TMemoryStream*>(this) != nullptr) {
        TReader reader(this);
        return reader.ReadRootComponent(Instance);
    }
    int64_t start = GetPosition();
    int64_t size = GetSize();
    TMemoryStream buffer;
    // The check matters because CopyFrom takes 0 as "everything": at the end of a 100-byte stream,
    // size - start is 0, and the call would rewind and copy all 100 bytes again.
    if (size > start) buffer.CopyFrom(this, size - start);
    buffer.SetPosition(0);
    // Either way this stream is left after what was read.
    return CloseAfter(
        [&] {
            // The buffer's offset 0 is this stream's offset start, so with start 100 and 40 bytes
            // consumed the stream ends up at 140. The reader is local to the body and thus
            // destroyed before that position is taken.
            TReader reader(&buffer);
            return reader.ReadRootComponent(Instance);
        },
        [&] { SetPosition(start + buffer.GetPosition()); });
}

// --- THandleStream / TFileStream -------------------------------------------------------------------------------------

int64_t THandleStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    ssize_t n;
    do
        n = ::read(FHandle, Buffer, static_cast<size_t>(Count));
    while (n < 0 && errno == EINTR);
    // A failed read reports 0, the same as end of file; ReadBuffer turns either into EReadError.
    return n < 0 ? 0 : n;
}

int64_t THandleStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    ssize_t n;
    do
        n = ::write(FHandle, Buffer, static_cast<size_t>(Count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
    if (r < 0) throw EStreamError(std::string("Stream seek error: ") + std::strerror(errno));
    return r;
}

void THandleStream::SetSize(int64_t NewSize) {
    if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
        throw EStreamError(std::string("Stream size error: ") + std::strerror(errno));
    // ftruncate does not move the file offset. Cutting a file to 50 with the position at 80 moves
    // it to 50, so that the next write leaves no gap.
    if (GetPosition() > NewSize) Seek(NewSize, soBeginning);
}

static int OpenFile(const std::string& FileName, uint16_t Mode) {
    int flags;
    // Creation is tested first, on the high byte; otherwise the low two bits select the access,
    // and anything but write or read-write opens read-only.
    if ((Mode & 0xFF00) == fmCreate)
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else {
        switch (Mode & 0x3) {
        case fmOpenWrite:
            flags = O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags = O_RDWR;
            break;
        default:
            flags = O_RDONLY;
            break;
        }
    }
    int fd;
    do
        fd = ::open(FileName.c_str(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // A directory opens read-only on POSIX but is no file to stream.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            // Set after the close, which may itself change errno, because the constructor builds
            // its message from errno.
            errno = EISDIR;
            return -1;
        }
    }
    return fd;
}

TFileStream::TFileStream(const std::string& AFileName, uint16_t Mode)
    : THandleStream(OpenFile(AFileName, Mode)), FFileName(AFileName) {
    if (FHandle < 0) {
        // Copied before the message is assembled, since later calls may overwrite errno. Throwing
        // here skips the destructor, which is fine as there is no handle to close.
        std::string reason = std::strerror(errno);
        if ((Mode & 0xFF00) == fmCreate) throw EFCreateError("Cannot create file \"" + AFileName + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + AFileName + "\". " + reason);
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// --- TMemoryStream -------------------------------------------------------------------------------------------------

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    int64_t size = GetSize();
    // Seek and the position check allow for a position beyond the data; reading there yields 0
    // bytes.
    if (Count <= 0 || FPosition >= size) return 0;
    int64_t n = std::min(Count, size - FPosition);
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    int64_t end = FPosition + Count;
    // Resizing comes before the copy because it may move the storage. It also zero-fills a gap:
    // with 4 bytes held and the position at 10, writing 3 makes the size 13 and bytes 4 to 9 zero.
    if (end > GetSize()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : GetSize();
    int64_t pos = base + Offset;
    // Only positions before the start are refused; one past the end is kept, and the data grows at
    // the next Write, not here.
    if (pos < 0) throw EStreamError("Stream seek error: position before the start");
    FPosition = pos;
    return pos;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) throw EStreamError("Stream size error: negative size");
    FData.resize(static_cast<size_t>(NewSize));
    if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
    if (Stream == nullptr) throw EInvalidArgument("LoadFromStream needs a stream");
    Stream->SetPosition(0);
    int64_t size = Stream->GetSize();
    // Reads into a separate vector and swaps it in only once complete, so a failed read leaves the
    // present content and position as they were.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    Stream->ReadBuffer(data.data(), size);
    FData = std::move(data);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream* Stream) const {
    if (Stream == nullptr) throw EInvalidArgument("SaveToStream needs a stream");
    // Writes the whole content regardless of FPosition, which stays put, at the target's current
    // position.
    Stream->WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
    TFileStream f(FileName, fmCreate);
    SaveToStream(&f);
}

// --- TStringStream -------------------------------------------------------------------------------------------------

TStringStream::TStringStream(std::string_view AString) {
    WriteString(AString);
    // WriteString leaves the position behind the text; rewinding lets the first read start at its
    // beginning.
    SetPosition(0);
}

std::string TStringStream::DataString() const {
    return std::string(reinterpret_cast<const char*>(Bytes().data()), Bytes().size());
}

std::string TStringStream::ReadString(int64_t Count) {
    // Clamps to what remains: with 10 bytes and the position at 7, asking for 5 returns 3. A
    // position past the end makes left negative and gives an empty string.
    int64_t left = GetSize() - GetPosition();
    if (Count > left) Count = left;
    if (Count <= 0) return {};
    std::string s(static_cast<size_t>(Count), '\0');
    Read(s.data(), Count);
    return s;
}

void TStringStream::WriteString(std::string_view AString) {
    WriteBuffer(AString.data(), static_cast<int64_t>(AString.size()));
}

} // namespace host
