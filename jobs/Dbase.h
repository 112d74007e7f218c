#pragma once

#include "StreamFrame.h"

#include "Stage.h"
#include "kernels/Encodings.h"
#include "tools/File.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// dBASE tables: their header is copied unconverted, with two bytes set.
namespace morvex {

inline constexpr std::string_view kDbaseIntoUtf8Message =
    "Tabulku dBASE (.DBF) nelze převést do UTF-8: její záznamy mají pevnou délku!";

inline constexpr std::string_view kDbasePassedOverMessage = "tabulka dBASE, do UTF-8 se nepřevádí";

inline constexpr std::string_view kBadDbaseMessage =
    "Tabulku dBASE nelze převést: neznámý typ tabulky, nebo délka záznamu neodpovídá "
    "jejím polím!";

// Thrown by the header step of a table it cannot read (kBadDbaseMessage): a refusal,
// whether the table came from a file or a stream.
struct BadDbaseTable {};

// Where the text of a table's records stands: only its character fields are
// converted; numbers, dates, binary fields, the deletion flag and the end mark are
// copied as they are.
struct DbaseLayout {
    std::uint32_t records = 0;                             // the count the header states
    std::size_t recordLength = 0;                          // the deletion flag and the fields
    std::vector<std::pair<std::size_t, std::size_t>> text; // [from, to) of each character field
    std::size_t headerLength = 0;                          // where the records start
    std::string problem; // why the table cannot be converted; empty when it can
};

// Reads the layout from a whole header: dBASE III, IV, 5 and 7, FoxBase, FoxPro and
// Visual FoxPro tables. An unknown table type, or a record length other than the
// fields' lengths and the deletion flag, is a problem.
DbaseLayout ReadDbaseLayout(std::span<const std::uint8_t> header);
// The layout of the table open as `file` (a regular file, read at offsets).
DbaseLayout ReadDbaseLayout(const File& file);

// The bytes of the character fields of the table open as `file`, record by record,
// each field's trailing blanks (and NUL bytes) left out and a blank between fields, up to `most`
// bytes: the text of the table, for detection. Empty for a table whose layout cannot
// be read. Reads at offsets. Throws FileError.
std::vector<std::uint8_t> DbaseText(const File& file, std::size_t most);
// The encoding a table's language driver byte names, when it is one of ours: 0xC8
// Windows 1250, 0x1F and 0x64 Latin II (CP852), as the readers on Linux take them,
// and 0x20 Kamenický, as this program writes it.
std::optional<Encoding> DbaseDriverEncoding(const File& file);

// The kernel of a table: runs `kernel`, a stage that converts in place, over the
// character fields of the records alone. `layout` is filled by the head step.
std::unique_ptr<Stage> DbaseRecordsStage(std::unique_ptr<Stage> kernel,
                                         std::shared_ptr<const DbaseLayout> layout);

// How the header of a dBASE table (a target named *.DBF in any letter case) is
// written: the language driver byte to set at offset 29, if any, and whether the
// production-index flag at offset 28 is cleared.
struct DbaseOptions {
    std::optional<std::uint8_t> languageDriver;
    bool clearIndexFlag = false;
};

// The frame's head step of a table: copies the header (its length stands at offset
// 8) unconverted, with the bytes set as asked, and leaves the input at the first
// record. A header length beyond the file, or a file too short to state one, copies
// what the file holds. Reads straight on, so that standard input works as well as a
// file. Fills `layout` from the header; a header it cannot read fails the job
// (FileError) before anything is written.
StreamFrame::HeadStep DbaseHeaderStep(const DbaseOptions& options,
                                      const std::shared_ptr<DbaseLayout>& layout);

// True when the name's extension (from its last dot) is ".DBF" in any letter case.
bool IsDbaseName(std::string_view name);

// The header of a table converted into `target`: its language driver byte, where the
// target has one, and the index flag cleared or kept.
DbaseOptions DbaseOptionsFor(std::optional<Encoding> target, bool clearIndexFlag);

// True when a job from `source` into `target` is a dBASE table's: either name is one.
bool IsDbaseJob(std::string_view source, std::string_view target);

// True when writing `target` with the conversion `number` would break a dBASE table:
// its records have a fixed width, and UTF-8 makes letters longer.
bool BreaksDbaseTable(std::string_view target, int number);

} // namespace morvex
