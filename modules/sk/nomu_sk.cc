// Country module SK: the whole user interface in Slovak, the Slovak caption
// "Tarveks ver.2.00 SK", code-page pair 1 for names, and the commented
// definition file for type-18 destinations.
#define TARVEX_BUILDING_MODULE
#include <algorithm>
#include <cstring>
#include <iterator>

#include "modules/api/tarvex_module.h"
#include "modules/api/vocabulary.h"

namespace {

struct Text {
  uint32_t id;
  const char* text;  // Windows code page 1250
};

constexpr Text kTexts[] = {
    {5000, "Chyba"},  // Chyba
    {5001, "Nemo\x9E" "em otvori\x9D vstupn\xFD s\xFA" "bor!!"},  // Nemožem otvoriť vstupný súbor!!
    {5002, "Nemo\x9E" "em otvori\x9D v\xFDstupn\xFD s\xFA" "bor!!"},  // Nemožem otvoriť výstupný súbor!!
    {5003, "Chyb\xFD, nepodporovan\xFD, alebo nespr\xE1vne zadan\xFD vstupn\xFD s\xFA" "bor!!"},  // Chybý, nepodporovaný, alebo nesprávne zadaný vstupný súbor!!
    {5004, "Chybn\xFD vstupn\xFD s\xFA" "bor\n(s\xFA" "bor prekro\xE8il maxim\xE1lnu podporovan\xFA ve\xBEkos\x9D)"},  // Chybný vstupný súbor (súbor prekročil maximálnu podporovanú veľkosť)
    {5005, "Nem\xF4\x9E" "em zapisova\x9D do s\xFA" "boru!!!"},  // Nemôžem zapisovať do súboru!!!
    {5006, "Nepodporovan\xFD typ konverzie."},  // Nepodporovaný typ konverzie.
    {5007, "Bol prekro\xE8" "en\xFD maxim\xE1lny mo\x9En\xFD po\xE8" "et d\xE1t pre v\xFDstypn\xFD typ."},  // Bol prekročený maximálny možný počet dát pre výstypný typ.
    {5008, "Nezn\xE1ma chyba pri konverzii d\xE1t!!!"},  // Neznáma chyba pri konverzii dát!!!
    {5009, "Nem\xF4\x9E" "em \xE8\xEDta\x9D zo s\xFA" "boru."},  // Nemôžem čítať zo súboru.
    {5010, "Chybn\xE9 d\xE1ta alebo po\x9Akoden\xFD s\xFA" "bor."},  // Chybné dáta alebo poškodený súbor.
    {5011, "Chyba pri otv\xE1ran\xED s\xFA" "boru!!"},  // Chyba pri otváraní súboru!!
    {5012, "Kritick\xE1 chyba pri konverzii d\xE1t!!"},  // Kritická chyba pri konverzii dát!!
    {5100, "Konfigur\xE1" "cia CSV s\xFA" "boru"},  // Konfigurácia CSV súboru
    {5101, "Odde\xBEova\xE8 polo\x9Eiek"},  // Oddeľovač položiek
    {5102, "\xE8iarka"},  // čiarka
    {5103, "bodko\xE8iarka"},  // bodkočiarka
    {5104, "Odde\xBEova\xE8 textu"},  // Oddeľovač textu
    {5105, "\x9Eiadny"},  // žiadny
    {5106, "\xFAvodzovky"},  // úvodzovky
    {5107, "apostrof"},  // apostrof
    {5108, "Po\xE8" "et desatinnych miest"},  // Počet desatinnych miest
    {5109, "Ignoruj desatinn\xFA \xE8iarku"},  // Ignoruj desatinnú čiarku
    {6000, "OK"},  // OK
    {6001, "Storno"},  // Storno
    {6002, "Vlastnosti"},  // Vlastnosti
    {6010, "&O programe Tarvex..."},  // &O programe Tarvex...
    {6011, "O programe..."},  // O programe...
    {6012, "Univer\xE1lny Tarveks"},  // Univerálny Tarveks
    {6020, "Stav konverzie:"},  // Stav konverzie:
    {6021, "Vstupn\xFD s\xFA" "bor:"},  // Vstupný súbor:
    {6022, "V\xFDstupn\xFD s\xFA" "bor:"},  // Výstupný súbor:
    {7000, "polo\x9Eiek"},  // položiek
};

constexpr uint32_t kFirstModuleText = 5000;

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x1534B; }

int32_t ImportFinalizeMethod(int32_t type) { return type == 18 ? tarvex::kFinalCommentedDefinitionFile : -1; }

int32_t ImportStringTable(uint8_t*) { return 1; }  // CP852 / CP1250

int32_t ImportLoadString(void*, uint32_t id, char* buffer, int32_t capacity) {
  if (id < kFirstModuleText) return -1;
  const auto room = static_cast<uint16_t>(capacity);
  if (room == 0) return -2;
  const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                   [id](const Text& t) { return t.id == id; });
  if (found == std::end(kTexts)) return 0;
  const size_t length = std::min<size_t>(std::strlen(found->text), room - 1u);
  std::memcpy(buffer, found->text, length);
  buffer[length] = '\0';
  return static_cast<int32_t>(length);
}

}  // extern "C"
