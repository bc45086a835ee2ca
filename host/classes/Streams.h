// Streams: the abstract TStream, file streams over POSIX handles, memory and string streams.
//
// Invariants:
//  1. Position is always within [0, Size] for memory streams; Seek clamps nothing but refuses negative positions
//     (EStreamError), and a position beyond Size reads nothing and writes by growing the stream with zero bytes.
//  2. ReadBuffer/WriteBuffer either move exactly Count bytes or raise (EReadError / EWriteError); the position then
//     reflects what was actually moved.
//  3. A TFileStream owns its handle and closes it in its destructor; a THandleStream never closes a handle it was
//     given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/classes/Persistent.h"

namespace host {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// The base of streams: reads, writes and seeks bytes.
class TStream : public TObject {
public:
    HOST_CLASS_NAME(TStream)
    // Moves up to Count bytes; returns how many were moved (0 at the end of the stream).
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
    virtual int64_t GetSize();
    // Truncates or extends; raises EStreamError when the stream cannot change its size.
    virtual void SetSize(int64_t NewSize);

    // Exactly Count bytes or EReadError ("Stream read error") / EWriteError ("Stream write error").
    void ReadBuffer(void* Buffer, int64_t Count);
    void WriteBuffer(const void* Buffer, int64_t Count);
    // Copies Count bytes from Source's current position; Count 0 copies the whole of Source from its start.
    // Returns the number of bytes copied.
    int64_t CopyFrom(TStream* Source, int64_t Count);

    // Writes Instance as a root component in the host's binary component stream format (signature TPF0).
    void WriteComponent(TComponent* Instance);
    // Reads a root component into Instance (or, with nil, creates one of the stream's class, owned by nobody).
    // Raises EReadError when the stream is not a component stream or its root class differs from Instance's.
    TComponent* ReadComponent(TComponent* Instance);
};

// A stream over an open POSIX file descriptor that it does not own.
class THandleStream : public TStream {
public:
    HOST_CLASS_NAME(THandleStream)
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    int Handle() const { return FHandle; }
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;

protected:
    int FHandle = -1;
};

// File open modes: one access mode, optionally or-ed with a share mode (accepted, not enforced), or fmCreate.
constexpr uint16_t fmCreate = 0xFF00; // create, or truncate an existing file; read and write access
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A file opened by name. fmCreate failing raises EFCreateError, opening failing EFOpenError; both messages name
// the file and the system's reason.
class TFileStream : public THandleStream {
public:
    HOST_CLASS_NAME(TFileStream)
    TFileStream(const std::string& AFileName, uint16_t Mode);
    ~TFileStream() override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// A stream held in memory; grows as it is written.
class TMemoryStream : public TStream {
public:
    HOST_CLASS_NAME(TMemoryStream)
    TMemoryStream() = default;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t NewSize) override;

    // The bytes (valid until the next write or size change).
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }
    void Clear();
    // Replaces the contents with the whole of Stream (from its start) and rewinds.
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream) const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// A memory stream whose contents are a string (bytes, usually UTF-8 text).
class TStringStream : public TMemoryStream {
public:
    HOST_CLASS_NAME(TStringStream)
    explicit TStringStream(std::string_view AString = {});
    std::string DataString() const;
    // Reads Count bytes (fewer at the end) from the current position as a string.
    std::string ReadString(int64_t Count);
    void WriteString(std::string_view AString);
};

} // namespace host
