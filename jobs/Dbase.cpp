/*
 * Converts the character fields of dBASE tables and passes the rest of each record through
 * unchanged. DbaseHeaderStep copies the header, parses the copy into a shared DbaseLayout and
 * throws if that has a problem. The stage from DbaseRecordsStage holds the same DbaseLayout, so
 * the header step must run before the first block reaches it; it then counts its position from
 * block to block to find the fields. DbaseText and DbaseDriverEncoding work apart from this path
 * and read the file at offsets.
 */
#include "Dbase.h"

#include "ConversionCodes.h"

#include <algorithm>
#include <array>

namespace morvex {

namespace {

constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kRecordLengthOffset = 10;
constexpr std::uint8_t kDescriptorsEnd = 0x0D;

// The version bytes of the tables whose fields are known: FoxBase, dBASE III (with
// and without memo), dBASE IV, 5 and 7, FoxPro, Visual FoxPro.
constexpr std::array<std::uint8_t, 16> kKnownVersions = {
    0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83, 0x8B, 0x8C, 0xCB, 0xE5, 0xF5, 0xFB};

// Reads a little-endian number from its highest byte down: 0x41 0x01 gives 1, then 1 * 256 + 0x41
// = 321. The caller makes sure that at + size lies within `bytes`.
std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kIndexFlagOffset = 28;
constexpr std::size_t kLanguageDriverOffset = 29;

// Ten bytes are enough to learn the header's length. With a 64-byte buffer, a header of 161 bytes
// goes out as pieces of 64, 64 and 33. `header` collects the same bytes for the layout to be read
// from, since the input is not read twice.
void CopyHeader(const DbaseOptions& options, File& input, File& output,
                std::span<std::uint8_t> buffer, std::vector<std::uint8_t>& header) {
    std::size_t n = input.Read(buffer.data(), kHeaderLengthOffset + 2);
    const std::uint64_t headerLength =
        n == kHeaderLengthOffset + 2
            ? buffer[kHeaderLengthOffset] | buffer[kHeaderLengthOffset + 1] << 8
            : n;
    if (headerLength < n) { // a header shorter than the bytes read: the rest are records
        input.Unread(buffer.data() + headerLength, n - headerLength);
        n = static_cast<std::size_t>(headerLength);
    }
    for (std::uint64_t copied = 0;;) {
        // The first piece: what was read so far, and the rest of the header up to a
        // buffer's worth; headers longer than the buffer are copied piece by piece.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), headerLength - copied));
        if (n < want) {
            n += input.Read(buffer.data() + n, want - n);
        }
        // Offsets 28 and 29 count from the start of the table, so only the first piece may be
        // changed; in a later one they would hit field descriptors.
        if (copied == 0) {
            if (options.languageDriver && n > kLanguageDriverOffset) {
                buffer[kLanguageDriverOffset] = *options.languageDriver;
            }
            if (options.clearIndexFlag && n > kIndexFlagOffset) {
                buffer[kIndexFlagOffset] = 0;
            }
        }
        header.insert(header.end(), buffer.data(), buffer.data() + n);
        output.Write(buffer.data(), n);
        copied += n;
        // A short read means the input has ended before the stated length; without this test the
        // loop would not finish.
        if (n < want || copied >= headerLength) {
            break;
        }
        n = 0;
    }
}

} // namespace

DbaseLayout ReadDbaseLayout(std::span<const std::uint8_t> header) {
    DbaseLayout layout;
    // The size test comes first: it guards header[0] and the fixed offsets read below.
    if (header.size() < 32 || std::find(kKnownVersions.begin(), kKnownVersions.end(), header[0]) ==
                                  kKnownVersions.end()) {
        layout.problem = "unknown table type";
        return layout;
    }
    // A header whose length runs past the end of the file holds no records to convert:
    // the table is cut off, or no table.
    if (header.size() < Little(header, kHeaderLengthOffset, 2)) {
        layout.problem = "the header runs past the end of the file";
        return layout;
    }
    layout.records = Little(header, kRecordCountOffset, 4);
    layout.headerLength = Little(header, kHeaderLengthOffset, 2);
    layout.recordLength = Little(header, kRecordLengthOffset, 2);
    // dBASE 7 has a longer header and longer field descriptors.
    const bool level7 = (header[0] & 0x07) == 4;
    // Of the known versions, only 0x04 and 0x8C take the longer layout.
    const std::size_t size = level7 ? 48 : 32;
    std::size_t at = level7 ? 68 : 32;
    std::size_t fields = 1; // the deletion flag
    // Stops at the end mark or where no whole descriptor is left. Nine 32-byte descriptors fill
    // bytes 32 to 319, so the mark stands at 320 in a header of 321 bytes.
    for (; at + size <= header.size() && header[at] != kDescriptorsEnd; at += size) {
        const std::uint8_t type = header[at + (level7 ? 32 : 11)];
        std::size_t length = header[at + (level7 ? 33 : 16)];
        if (type == 'C' && !level7) {
            length |= std::size_t{header[at + 17]} << 8; // long character fields
        }
        // Offsets count from the deletion flag at 0: a first field of type C and length 10 gives
        // [1, 11), and the next field starts at 11.
        if (type == 'C') {
            layout.text.emplace_back(fields, fields + length);
        }
        fields += length;
    }
    // `fields` starts at 1, so a layout that passes has a recordLength of at least 1. One that
    // fails keeps the values read so far, so callers must look at `problem` first.
    if (at >= header.size() || header[at] != kDescriptorsEnd || fields != layout.recordLength) {
        layout.problem = "record length does not match the fields";
    }
    return layout;
}

DbaseLayout ReadDbaseLayout(const File& file) {
    std::vector<std::uint8_t> header(kHeaderLengthOffset + 2);
    // A file shorter than ten bytes leaves a shorter header, which the span overload refuses.
    header.resize(file.ReadAt(header.data(), header.size(), 0));
    if (header.size() == kHeaderLengthOffset + 2) {
        header.resize(Little(header, kHeaderLengthOffset, 2));
        header.resize(file.ReadAt(header.data(), header.size(), 0));
    }
    return ReadDbaseLayout(header);
}

std::vector<std::uint8_t> DbaseText(const File& file, std::size_t most) {
    std::vector<std::uint8_t> text;
    const DbaseLayout layout = ReadDbaseLayout(file);
    if (!layout.problem.empty() || layout.recordLength == 0) {
        return text;
    }
    std::vector<std::uint8_t> record(layout.recordLength);
    // The limit is tested once per record, so the last one may run over it; the resize at the end
    // cuts the surplus.
    for (std::uint32_t i = 0; i < layout.records && text.size() < most; ++i) {
        const auto at = static_cast<std::int64_t>(layout.headerLength + i * layout.recordLength);
        if (file.ReadAt(record.data(), record.size(), at) < record.size()) {
            break; // cut off
        }
        for (const auto& [from, to] : layout.text) {
            std::size_t end = to;
            while (end > from && (record[end - 1] == ' ' || record[end - 1] == 0)) {
                --end;
            }
            if (end > from) {
                text.insert(text.end(), record.begin() + static_cast<std::ptrdiff_t>(from),
                            record.begin() + static_cast<std::ptrdiff_t>(end));
                text.push_back(' ');
            }
        }
    }
    text.resize(std::min(text.size(), most));
    return text;
}

std::optional<Encoding> DbaseDriverEncoding(const File& file) {
    std::uint8_t driver = 0;
    if (file.ReadAt(&driver, 1, kLanguageDriverOffset) == 1) {
        // The registry holds at most one driver byte per encoding, so this second byte for L is
        // tested apart.
        if (driver == 0x64) {
            return Encoding::L; // CP852 as dBASE IV names it
        }
        for (const EncodingInfo& info : kEncodings) {
            if (info.dbaseDriver && *info.dbaseDriver == driver && driver != 0) {
                return info.encoding;
            }
        }
    }
    return std::nullopt;
}

namespace {

class RecordsStage : public Stage {
public:
    RecordsStage(std::unique_ptr<Stage> kernel, std::shared_ptr<const DbaseLayout> layout)
        : kernel_(std::move(kernel)), layout_(std::move(layout)) {}

    bool InPlace() const override { return true; }
    std::size_t MostOutput(std::size_t n) const override { return n; }
    // A block may begin or end inside a record. With records of 16 bytes and a field [1, 11), a
    // first block of 20 converts bytes 1 to 10 and 17 to 19; the next block starts at offset 4 in
    // its record and converts the field's other 7 bytes.
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        if (in != out) {
            std::copy(in, in + n, out);
        }
        const DbaseLayout& layout = *layout_;
        // Multiplied in 64 bits, as a 32-bit count times a 16-bit length can pass 32 bits.
        const std::uint64_t records =
            std::uint64_t{layout.records} * static_cast<std::uint64_t>(layout.recordLength);
        // The records' character fields; the end mark and anything after the records
        // stay as they are.
        for (std::size_t i = 0; i < n && position_ < records;) {
            const std::size_t inRecord = static_cast<std::size_t>(position_ % layout.recordLength);
            const std::size_t left = std::min<std::uint64_t>(n - i, records - position_);
            const std::size_t recordLeft = std::min(left, layout.recordLength - inRecord);
            for (const auto& [from, to] : layout.text) {
                const std::size_t start = std::max(from, inRecord);
                const std::size_t end = std::min(to, inRecord + recordLeft);
                if (start < end) {
                    std::uint8_t* field = out + i + (start - inRecord);
                    kernel_->Process(field, end - start, field);
                }
            }
            i += recordLeft;
            position_ += recordLeft;
        }
        return n;
    }

private:
    std::unique_ptr<Stage> kernel_;
    std::shared_ptr<const DbaseLayout> layout_;
    // Never reset, so each table needs a stage of its own.
    std::uint64_t position_ = 0; // bytes of the records area passed
};

} // namespace

std::unique_ptr<Stage> DbaseRecordsStage(std::unique_ptr<Stage> kernel,
                                         std::shared_ptr<const DbaseLayout> layout) {
    return std::make_unique<RecordsStage>(std::move(kernel), std::move(layout));
}

StreamFrame::HeadStep DbaseHeaderStep(const DbaseOptions& options,
                                      const std::shared_ptr<DbaseLayout>& layout) {
    // The options are captured by value, and the result is assigned into the shared object, not to
    // a new one, so the records stage sees it.
    return [options, layout](File& input, File& output, std::span<std::uint8_t> buffer) {
        std::vector<std::uint8_t> header;
        CopyHeader(options, input, output, buffer, header);
        *layout = ReadDbaseLayout(header);
        // Stops a recordLength of 0 from reaching the records stage, which divides by it.
        if (!layout->problem.empty()) {
            throw BadDbaseTable{};
        }
    };
}

bool IsDbaseJob(std::string_view source, std::string_view target) {
    return IsDbaseName(source) || IsDbaseName(target);
}

bool IsDbaseName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string_view extension = name.substr(dot);
    constexpr std::string_view dbf = ".DBF";
    // The four-iterator form also compares lengths, so ".DB" and ".DBFX" do not match.
    return std::equal(extension.begin(), extension.end(), dbf.begin(), dbf.end(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

// Without a target, or with one that has no driver byte, the table's own byte is kept.
DbaseOptions DbaseOptionsFor(std::optional<Encoding> target, bool clearIndexFlag) {
    return {.languageDriver = target ? Describe(*target).dbaseDriver : std::nullopt,
            .clearIndexFlag = clearIndexFlag};
}

bool BreaksDbaseTable(std::string_view target, int number) {
    // In place the source is the target: one name tells.
    return IsDbaseName(target) && ConvertsIntoUtf8(number);
}

} // namespace morvex
