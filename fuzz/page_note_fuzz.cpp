// The note of the page shown, read back at start: any bytes give either no
// note or one with an address of one line and no negative count; a note
// read and written again reads back the same; and the start's choice never
// offers a page that ended two starts before it loaded.
#include "fuzz.h"
#include "history/crash_note.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Bytes(data, size));
  const std::optional<PageNote> note = ReadNote(text);
  const RecoveryChoice choice = ChooseRecovery(note);
  if (!note) {
    FUZZ_CHECK(choice.what == Recovery::None);
    return 0;
  }
  FUZZ_CHECK(!note->address.empty());
  FUZZ_CHECK(note->address.find('\n') == std::string::npos);
  FUZZ_CHECK(note->strikes >= 0);
  const std::optional<PageNote> again = ReadNote(NoteText(*note));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->address == note->address || note->address.back() == '\r');
  FUZZ_CHECK(again->loaded == note->loaded);
  FUZZ_CHECK(again->strikes == note->strikes);
  FUZZ_CHECK(choice.address == note->address);
  FUZZ_CHECK(choice.strikes == (note->loaded ? 0 : note->strikes + 1));
  FUZZ_CHECK((choice.what == Recovery::TellOnly) == (choice.strikes >= 2));
  FUZZ_CHECK(choice.what != Recovery::None);
  return 0;
}
