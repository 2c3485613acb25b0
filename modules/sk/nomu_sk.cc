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

// One text per line, its Slovak beside it: kept as written.
// clang-format off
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
    {5110, "K\xF3" "dovanie"},  // Kódovanie
    {5111, "K\xF3" "dov\xE1 str\xE1nka Windows"},  // Kódová stránka Windows
    {6000, "OK"},  // OK
    {6001, "Storno"},  // Storno
    {6002, "Vlastnosti"},  // Vlastnosti
    {6010, "&O programe Tarveks..."},  // &O programe Tarveks...
    {6011, "O programe..."},  // O programe...
    {6012, "Univer\xE1lny Tarveks"},  // Univerálny Tarveks
    {6020, "Stav konverzie:"},  // Stav konverzie:
    {6021, "Vstupn\xFD s\xFA" "bor:"},  // Vstupný súbor:
    {6022, "V\xFDstupn\xFD s\xFA" "bor:"},  // Výstupný súbor:
    {6030, "%1 skonvertovan\xFD" "ch do %2"},  // %1 skonvertovaných do %2
    {6031, "Zastaven\xE9 pred prvou polo\x9Ekou: ni\xE8 sa nezap\xEDsalo"},  // Zastavené pred prvou položkou: nič sa nezapísalo
    {6032, "Zastaven\xE9: %1 skonvertovan\xFD" "ch do %2"},  // Zastavené: %1 skonvertovaných do %2
    {6033, "%1 strata"},  // %1 strata
    {6034, "str\xE1t: %1"},  // strát: %1
    {6035, "Podrobnosti..."},  // Podrobnosti...
    {6036, "Porovna\x9D s..."},  // Porovnať s...
    {6037, "Ponuka"},  // Ponuka
    {6038, "Pr\xEDru\xE8ka"},  // Príručka
    {6039, "Modul krajiny..."},  // Modul krajiny...
    {6040, "\x8Eiadny: vstavan\xE9 pravidl\xE1"},  // Žiadny: vstavané pravidlá
    {6041, "Krajina, ktorej modul Tarvex pou\x9Eije: spust\xED sa s n\xEDm znova\n(modul krajiny ved\xBE" "a programu m\xE1 prednos\x9D):"},  // Krajina, ktorej modul Tarvex použije: spustí sa s ním znova (modul krajiny vedľa programu má prednosť):
    {6042, "Krajinu sa nepodarilo ulo\x9Ei\x9D."},  // Krajinu sa nepodarilo uložiť.
    {6043, "Od \xEF" "al\x9Aieho spustenia Tarvex nepou\x9Eije \x9Eiadny modul krajiny."},  // Od ďalšieho spustenia Tarvex nepoužije žiadny modul krajiny.
    {6044, "Od \xEF" "al\x9Aieho spustenia Tarvex pou\x9Eije modul krajiny %1."},  // Od ďalšieho spustenia Tarvex použije modul krajiny %1.
    {6045, "%1 u\x9E existuje.\nChcete ho nahradi\x9D?"},  // %1 už existuje. Chcete ho nahradiť?
    {6046, "Nahradi\x9D"},  // Nahradiť
    {6047, "Straty konverzie"},  // Straty konverzie
    {6048, "Rozdiely: A %1, B %2"},  // Rozdiely: A %1, B %2
    {6049, "zmenen\xFD" "ch %1, len v A %2, len v B %3"},  // zmenených %1, len v A %2, len v B %3
    {6050, "Rovnak\xE9 polo\x9Eky: %1 a %2"},  // Rovnaké položky: %1 a %2
    {6051, "s\xFA" "bor vyzer\xE1 oddelen\xFD \xE8iarkami"},  // súbor vyzerá oddelený čiarkami
    {6052, "s\xFA" "bor vyzer\xE1 oddelen\xFD bodko\xE8iarkami"},  // súbor vyzerá oddelený bodkočiarkami
    {6054, "Vo\xBE" "by CSV zo s\xFA" "boru:"},  // Voľby CSV zo súboru:
    {6057, "Ulo\x9Ei\x9D ako JSON..."},  // Uložiť ako JSON...
    {6058, "Ulo\x9Ei\x9D ako JSON"},  // Uložiť ako JSON
    {6059, "Zru\x9Ai\x9D"},  // Zrušiť
    {6060, "Pomocn\xEDk"},  // Pomocník
    {6061, "Vo\xBE" "by CSV"},  // Voľby CSV
    {6062, "Konvertova\x9D"},  // Konvertovať
    {6063, "Koniec"},  // Koniec
    {6064, "Vybra\x9D vstupn\xFD s\xFA" "bor"},  // Vybrať vstupný súbor
    {6065, "Vybra\x9D v\xFDstupn\xFD s\xFA" "bor"},  // Vybrať výstupný súbor
    {6066, "Porovna\x9D polo\x9Eky vstupu s inou tabu\xBEkou"},  // Porovnať položky vstupu s inou tabuľkou
    {6067, "O programe, modul krajiny, pr\xEDru\xE8ka (aj prav\xE9 tla\xE8idlo my\x9Ai)"},  // O programe, modul krajiny, príručka (aj pravé tlačidlo myši)
    {6068, "Tabu\xBEky PLU (%1)"},  // Tabuľky PLU (%1)
    {6069, "V\x9A" "etky s\xFA" "bory (*)"},  // Všetky súbory (*)
    {6070, "k\xF3" "dovanie UTF-8 so zna\xE8kou poradia bajtov"},  // kódovanie UTF-8 so značkou poradia bajtov
    {6071, "k\xF3" "dovanie UTF-8"},  // kódovanie UTF-8
    {6072, "odde\xBEova\xE8 polo\x9Eiek \xE8iarka"},  // oddeľovač položiek čiarka
    {6073, "odde\xBEova\xE8 polo\x9Eiek bodko\xE8iarka"},  // oddeľovač položiek bodkočiarka
    {6074, "odde\xBEova\xE8 textu \xFAvodzovky"},  // oddeľovač textu úvodzovky
    {6075, "desatinn\xE9 miesta: %1"},  // desatinné miesta: %1
    {6076, "desatinn\xE1 \xE8iarka sa pou\x9E\xEDva"},  // desatinná čiarka sa používa
    {6077, "\x9Eiadny typ mu nesed\xED dos\x9D dobre na porovnanie"},  // žiadny typ mu nesedí dosť dobre na porovnanie
    {6078, "Zo\x9Ait Office Open XML (XLSX)"},  // Zošit Office Open XML (XLSX)
    {6079, "Tabu\xBEkov\xFD dokument OpenDocument (ODS)"},  // Tabuľkový dokument OpenDocument (ODS)
    {6080, "Z\xE1znam"},  // Záznam
    {6081, "PLU"},  // PLU
    {6082, "pole"},  // pole
    {6083, "Druh"},  // Druh
    {6084, "Pred"},  // Pred
    {6085, "Po"},  // Po
    {6086, "riadok"},  // riadok
    {6087, "typ %1 ho neobsahuje"},  // typ %1 ho neobsahuje
    {6088, "hodn\xF4t: %1"},  // hodnôt: %1
    {6089, "(len v A)"},  // (len v A)
    {6090, "(len v B)"},  // (len v B)
    {6091, "riadok %1 m\xE1 polo\x9Eiek %2, typ %3 m\xE1 %4"},  // riadok %1 má položiek %2, typ %3 má %4
    {6092, "tento z\xE1znam a tie po \xF2om sa nezap\xEDsali"},  // tento záznam a tie po ňom sa nezapísali
    {6093, "%1 znak nie je v %2"},  // %1 znak nie je v %2
    {6094, "znakov, ktor\xE9 nie s\xFA v %2: %1"},  // znakov, ktoré nie sú v %2: %1
    {6095, "zna\xE8ka poradia bajtov UTF-8, \xE8\xEDtan\xE1 ako %1"},  // značka poradia bajtov UTF-8, čítaná ako %1
    {6096, "s\xFA" "bor vyzer\xE1 ako UTF-8, \xE8\xEDtan\xFD ako %1 (K\xF3" "dovanie vo vo\xBE" "b\xE1" "ch CSV)"},  // súbor vyzerá ako UTF-8, čítaný ako %1 (Kódovanie vo voľbách CSV)
    {6097, "S\xFA" "bory JSON (*.json)"},  // Súbory JSON (*.json)
    {6098, "%1: spr\xE1vu sa nepodarilo zap\xEDsa\x9D"},  // %1: správu sa nepodarilo zapísať
    {6099, "Zavrie\x9D"},  // Zavrieť
    {6100, "PLU"},  // PLU
    {6101, "Meno z"},  // Meno z
    {6102, "N\xE1zov"},  // Názov
    {6103, "\xC8iarov\xFD k\xF3" "d"},  // Čiarový kód
    {6104, "Cena"},  // Cena
    {6105, "Sklad"},  // Sklad
    {6106, "Pr\xEDznak 6"},  // Príznak 6
    {6107, "Pr\xEDznak 7"},  // Príznak 7
    {6108, "Sklad v spr\xE1ve"},  // Sklad v správe
    {6109, "Z\xE1porn\xFD sklad"},  // Záporný sklad
    {6110, "Zlomky"},  // Zlomky
    {6111, "Mern\xE1 jednotka"},  // Merná jednotka
    {6112, "Sadzba DPH"},  // Sadzba DPH
    {6113, "Oddelenie"},  // Oddelenie
    {6114, "Sp\xF4sob predaja"},  // Spôsob predaja
    {6115, "Regul\xE1" "cia ceny"},  // Regulácia ceny
    {6116, "Doplnkov\xE9 \xE8\xEDslo"},  // Doplnkové číslo
    {6117, "Suma 22"},  // Suma 22
    {6118, "Re\xE1lne 23"},  // Reálne 23
    {6119, "K\xF3" "d 24"},  // Kód 24
    {6120, "K\xF3" "d 25"},  // Kód 25
    {6121, "K\xF3" "d 26"},  // Kód 26
    {6140, "zmenen\xE9"},  // zmenené
    {6141, "skr\xE1ten\xE9"},  // skrátené
    {6142, "nie je v k\xF3" "dovej str\xE1nke"},  // nie je v kódovej stránke
    {6143, "rozdelen\xE9 odde\xBEova\xE8om polo\x9Eiek"},  // rozdelené oddeľovačom položiek
    {6144, "po\xE8" "et pol\xED"},  // počet polí
    {6145, "nie je \xE8\xEDslo"},  // nie je číslo
    {6146, "nepre\xE8\xEDtan\xE9 cel\xE9"},  // neprečítané celé
    {6147, "nejasn\xE9 desatinn\xE9 miesta"},  // nejasné desatinné miesta
    {6148, "skr\xE1ten\xE9 pri \xE8\xEDtan\xED"},  // skrátené pri čítaní
    {6149, "ponechan\xE9 \xFAvodzovky"},  // ponechané úvodzovky
    {6150, "nie je v k\xF3" "dovej str\xE1nke"},  // nie je v kódovej stránke
    {6151, "zna\xE8ka poradia bajtov"},  // značka poradia bajtov
    {6152, "pr\xE1zdny riadok"},  // prázdny riadok
    {6153, "\xE8\xEDslo PLU nad limit v\xFDstupu"},  // číslo PLU nad limit výstupu
    {6154, "mimo rozsahu"},  // mimo rozsahu
    {6155, "u\x9E strat\xE9n\xE9"},  // už stratené
    {6156, "duplicitn\xE9 \xE8\xEDslo PLU"},  // duplicitné číslo PLU
    {6157, "duplicitn\xFD \xE8iarov\xFD k\xF3" "d"},  // duplicitný čiarový kód
    {6158, "kontroln\xE1 \xE8\xEDslica"},  // kontrolná číslica
    {6159, "zalomenie riadka v bunke"},  // zalomenie riadka v bunke
    {6160, "nie je oby\xE8" "ajn\xFD s\xFA" "bor"},  // nie je obyčajný súbor
    {6161, "symbolick\xFD odkaz v zdie\xBE" "anom prie\xE8inku, ktor\xFD patr\xED in\xE9mu pou\x9E\xEDvate\xBEovi"},  // symbolický odkaz v zdieľanom priečinku, ktorý patrí inému používateľovi
    {6162, "symbolick\xFD odkaz na s\xFA" "bor, ktor\xFD neexistuje"},  // symbolický odkaz na súbor, ktorý neexistuje
    {6163, "v\xE4\xE8\x9A\xED ako %1 MiB, ktor\xE9 smie ma\x9D vstupn\xFD s\xFA" "bor"},  // väčší ako %1 MiB, ktoré smie mať vstupný súbor
    {6164, "najbli\x9E\x9Aie: typ %1 \"%2\", zhoda %3 zo 100"},  // najbližšie: typ %1 "%2", zhoda %3 zo 100
    {6165, "riadok %1, polo\x9Eka %2 nie je \xE8\xEDslo: %3"},  // riadok %1, položka %2 nie je číslo: %3
    {6166, "riadok %1 m\xE1 in\xE9 znaky tam, kde patria \xE8\xEDsla"},  // riadok %1 má iné znaky tam, kde patria čísla
    {6167, "riadok %1 je pr\xE1zdny"},  // riadok %1 je prázdny
    {6168, "k\xF3" "dovanie UTF-16"},  // kódovanie UTF-16
    {6169, "riadok %1 m\xE1 %2 polo\x9Eku, typ %3 m\xE1 %4"},  // riadok %1 má %2 položku, typ %3 má %4
    // The words Slovak tables head their columns with, besides the captions above.
    {6180, "pluNumber=\xC8\xEDslo PLU|PLU \xE8\xEDslo;name=N\xE1zov tovaru|Tovar|Popis;"
           "barcode=EAN k\xF3" "d;price=Cena s DPH|Predajn\xE1 cena|Jednotkov\xE1 cena;"
           "stock=Mno\x9Estvo|Stav skladu;department=Skupina;vatLevel=DPH"},  // pluNumber=Číslo PLU|PLU číslo;name=Názov tovaru|Tovar|Popis;barcode=EAN kód;price=Cena s DPH|Predajná cena|Jednotková cena;stock=Množstvo|Stav skladu;department=Skupina;vatLevel=DPH
    {6181, "St\xE5pce: %1"},  // Stĺpce: %1
    {6182, "vynechan\xFD"},  // vynechaný
    {6183, "nie je v s\xFA" "bore (ako v novej polo\x9Eke): %1"},  // nie je v súbore (ako v novej položke): %1
    {6184, "St\xE5pce..."},  // Stĺpce...
    {6185, "Ak\xE9 pole obsahuje ka\x9E" "d\xFD st\xE5pec s\xFA" "boru; zme\xF2te ho ako pri importe v tabu\xBEkovom procesore"},  // Aké pole obsahuje každý stĺpec súboru; zmeňte ho ako pri importe v tabuľkovom procesore
    {6186, "Ktor\xFD st\xE5pec s\xFA" "boru?"},  // Ktorý stĺpec súboru?
    {6187, "Ak\xE9 pole obsahuje st\xE5pec \"%1\"?"},  // Aké pole obsahuje stĺpec "%1"?
    {6188, "\x8Eiadny st\xE5pec s\xFA" "boru neobsahuje \xE8\xEDsla PLU, jeho riadky teda nie s\xFA vlastn\xE9 polo\x9Eky; na pou\x9Eitie t\xFD" "chto st\xE5pcov v hlavnom zozname pou\x9Eite update."},  // Žiadny stĺpec súboru neobsahuje čísla PLU, jeho riadky teda nie sú vlastné položky; na použitie týchto stĺpcov v hlavnom zozname použite update.
    {6210, "jeden \"?\" namiesto p\xEDsmena: p\xEDsmeno sa stratilo u\x9E pred na\xE8\xEDtan\xEDm s\xFA" "boru"},  // jeden "?" namiesto písmena: písmeno sa stratilo už pred načítaním súboru
    {6211, "%1 \"?\" namiesto p\xEDsmen: p\xEDsmen\xE1 sa stratili u\x9E pred na\xE8\xEDtan\xEDm s\xFA" "boru"},  // %1 "?" namiesto písmen: písmená sa stratili už pred načítaním súboru
    {6220, "ka\x9E" "d\xE9 \xE8\xEDslo PLU v h\xE1rku je pr\xE1zdne alebo 0"},  // každé číslo PLU v hárku je prázdne alebo 0
    {6230, "pole %1 hlavi\xE8ky (id %2, k\xF3" "d typu %3, ve\xBEkos\x9D %4)"},  // pole %1 hlavičky (id %2, kód typu %3, veľkosť %4)
    {6231, "nepre\xE8\xEDtan\xE9: nezodpoved\xE1 mu \x9Eiadna polo\x9Eka z\xE1znamu"},  // neprečítané: nezodpovedá mu žiadna položka záznamu
    {6232, "nepre\xE8\xEDtan\xE9: jeho k\xF3" "d typu nem\xE1 k\xF3" "dovanie"},  // neprečítané: jeho kód typu nemá kódovanie
    {6233, "nepre\xE8\xEDtan\xE9: \xE8\xEDslo \x9Air\x9Aie ako 8 bajtov"},  // neprečítané: číslo širšie ako 8 bajtov
    {6234, "nepre\xE8\xEDtan\xE9: jeho polo\x9Eku u\x9E dalo skor\x9Aie pole"},  // neprečítané: jeho položku už dalo skoršie pole
    {6240, "s\xFA" "bor je pr\xE1zdny"},  // súbor je prázdny
    {6241, "nie je tabu\xBEka: %1"},  // nie je tabuľka: %1
    {6242, "obr\xE1zok %1"},  // obrázok %1
    {6243, "dokument %1"},  // dokument %1
    {6244, "arch\xEDv %1"},  // archív %1
    {6245, "program %1"},  // program %1
    {6246, "ned\xE1 sa pre\xE8\xEDta\x9D ako %1: %2"},  // nedá sa prečítať ako %1: %2
    {6247, "riadok %1 obsahuje bajt 0x%2, ktor\xFD v texte neb\xFDva"},  // riadok %1 obsahuje bajt 0x%2, ktorý v texte nebýva
    {6248, "%1 bajtov, ve\xBEkos\x9D, ktor\xFA nem\xE1 \x9Eiadny typ; najbli\x9E\x9Aie: typ %2 \"%3\", %4 bajtov (%5 x %6 bajtov)"},  // %1 bajtov, veľkosť, ktorú nemá žiadny typ; najbližšie: typ %2 "%3", %4 bajtov (%5 x %6 bajtov)
    {6249, "%1 bajtov, ve\xBEkos\x9D, ktor\xFA nem\xE1 \x9Eiadny typ; najbli\x9E\x9Aie: typ %2 \"%3\", %4 bajtov (%5 x %6 bajtov a ich po\xE8" "et)"},  // %1 bajtov, veľkosť, ktorú nemá žiadny typ; najbližšie: typ %2 "%3", %4 bajtov (%5 x %6 bajtov a ich počet)
    {6250, "typ %1 \"%2\": %3 z\xE1znamov po %4 bajtov, ale ich po\xE8" "et ud\xE1va %5"},  // typ %1 "%2": %3 záznamov po %4 bajtov, ale ich počet udáva %5
    {6251, "po\x9Akoden\xFD s\xFA" "bor OrvikB: hlavi\xE8ka nezodpoved\xE1 z\xE1znamom za \xF2ou"},  // poškodený súbor OrvikB: hlavička nezodpovedá záznamom za ňou
    {6290, "aj z\xE1znam %1"},  // aj záznam %1
    {6291, "aj z\xE1znam %1, PLU %2"},  // aj záznam %1, PLU %2
    {6292, "%1: o\xE8" "ak\xE1van\xE1 kontroln\xE1 \xE8\xEDslica %2"},  // %1: očakávaná kontrolná číslica %2
    {6293, "Skontrolova\x9D"},  // Skontrolovať
    {6294, "%1 duplicita alebo chybn\xE1 kontroln\xE1 \xE8\xEDslica"},  // %1 duplicita alebo chybná kontrolná číslica
    {6295, "duplicity alebo chybn\xE9 kontroln\xE9 \xE8\xEDslice: %1"},  // duplicity alebo chybné kontrolné číslice: %1
    {6296, "%1 skontrolovan\xE9: ni\xE8" "ie sa nena\x9Alo"},  // %1 skontrolované: nič sa nenašlo
    {6297, "%1 skontrolovan\xE9"},  // %1 skontrolované
    {6298, "Kontrola s\xFA" "boru %1"},  // Kontrola súboru %1
    {6299, "Skontrolova\x9D s\xFA" "bor a \xE8o by jeho prevod do zvolen\xE9ho typu stratil, bez z\xE1pisu"},  // Skontrolovať súbor a čo by jeho prevod do zvoleného typu stratil, bez zápisu
    {6300, "pridan\xFD" "ch polo\x9Eiek: %1, odstr\xE1nen\xFD" "ch: %2, zmenen\xFD" "ch: %3"},  // pridaných položiek: %1, odstránených: %2, zmenených: %3
    {6301, "%1 %2x v %3 z %4 polo\x9Eiek"},  // %1 %2x v %3 z %4 položiek
    {6302, "%1 delen\xE9 %2 v %3 z %4 polo\x9Eiek"},  // %1 delené %2 v %3 z %4 položiek
    {6303, "tabu\xBEkov\xFD procesor, ktor\xFD \xE8\xEDta '.' ako odde\xBEova\xE8 tis\xED" "cov?"},  // tabuľkový procesor, ktorý číta '.' ako oddeľovač tisícov?
    {6304, "straten\xFD desatinn\xFD odde\xBEova\xE8?"},  // stratený desatinný oddeľovač?
    {6305, "sumy \xE8\xEDtan\xE9 s prive\xBE" "a desatinn\xFDmi miestami?"},  // sumy čítané s priveľa desatinnými miestami?
    {6306, "ch\xFD" "ba %1 z %2 polo\x9Eiek"},  // chýba %1 z %2 položiek
    {6307, "zmenen\xE9 v\x9A" "etky n\xE1zvy (%1 polo\x9Eiek): in\xE1 tabu\xBEka?"},  // zmenené všetky názvy (%1 položiek): iná tabuľka?
    {6308, "%1 u\x9E existuje: %2.\nChcete ho nahradi\x9D?"},  // %1 už existuje: %2.\nChcete ho nahradiť?
    {6309, "%1 u\x9E existuje: %2.\nVyzer\xE1 to ako po\x9Akodenie: %3\nChcete ho napriek tomu nahradi\x9D?"},  // %1 už existuje: %2.\nVyzerá to ako poškodenie: %3\nChcete ho napriek tomu nahradiť?
    {6310, "Ponecha\x9D z\xE1lohu"},  // Ponechať zálohu
    {6311, "; star\xFD s\xFA" "bor ponechan\xFD ako %1"},  // ; starý súbor ponechaný ako %1
    {6312, "Vo\xBE" "bu z\xE1loh sa nepodarilo ulo\x9Ei\x9D."},  // Voľbu záloh sa nepodarilo uložiť.
    {6330, "&Preh\xBE" "ad\xE1va\x9D..."},  // &Prehľadávať...
    {6331, "Ulo\x9Ei\x9D &ako..."},  // Uložiť &ako...
    {6332, "PLU %1 je nad %2, najv\xE4\xE8\x9A\xEDm \xE8\xEDslom PLU, ktor\xE9 typ %3 pojme: %4 z\xE1znamov od neho sa nezap\xEDsalo, tie pred n\xEDm \xE1no."},  // PLU %1 je nad %2, najväčším číslom PLU, ktoré typ %3 pojme: %4 záznamov od neho sa nezapísalo, tie pred ním áno.
    {6333, "PLU %1 je nad %2, najv\xE4\xE8\x9A\xEDm \xE8\xEDslom PLU, ktor\xE9 typ %3 pojme: tento z\xE1znam (posledn\xFD) sa nezap\xEDsal, tie pred n\xEDm \xE1no."},  // PLU %1 je nad %2, najväčším číslom PLU, ktoré typ %3 pojme: tento záznam (posledný) sa nezapísal, tie pred ním áno.
    {6334, "Modul krajiny: %1 (%2)"},  // Modul krajiny: %1 (%2)
    {6335, "Bez modulu krajiny: vlastn\xE9 pravidl\xE1 programu"},  // Bez modulu krajiny: vlastné pravidlá programu
    {6336, "V\x9A" "etky pr\xE1va vyhraden\xE9: licencia na kop\xEDrovanie, \xFApravy ani \x9A\xEDrenie programu Tarvex zatia\xBE nebola udelen\xE1."},  // Všetky práva vyhradené: licencia na kopírovanie, úpravy ani šírenie programu Tarvex zatiaľ nebola udelená.
    {6337, "Zobrazen\xE9 z\xE1znamy: %1 z %2"},  // Zobrazené záznamy: %1 z %2
    {6338, "&H\xBE" "ada\x9D:"},  // &Hľadať:
    {6339, "Nen\xE1jden\xE9"},  // Nenájdené
    {6340, "Gr\xE9" "cko"},  // Grécko
    {6341, "Severn\xE9 Maced\xF3nsko"},  // Severné Macedónsko
    {6342, "Po\xBEsko"},  // Poľsko
    {6343, "Rumunsko"},  // Rumunsko
    {6344, "Slovensko"},  // Slovensko
    {6345, "N\xE1zvy vyzeraj\xFA ako %1 (%2): vyberte modul %3"},  // Názvy vyzerajú ako %1 (%2): vyberte modul %3
    {6346, "N\xE1zvy vyzeraj\xFA ako %1 (%2): nevyberajte \x9Eiadny modul krajiny"},  // Názvy vyzerajú ako %1 (%2): nevyberajte žiadny modul krajiny
    {6347, " alebo "},  //  alebo 
    {6348, "Pre\xE8o"},  // Prečo
    {6349, "Pole"},  // Pole
    {6350, "stredoeur\xF3pske"},  // stredoeurópske
    {6351, "cyrilika"},  // cyrilika
    {6352, "z\xE1padoeur\xF3pske"},  // západoeurópske
    {6353, "gr\xE9" "cke"},  // grécke
    {6354, "typ %1 pojme %2 znakov"},  // typ %1 pojme %2 znakov
    {6355, "typ %1 nepojme z\xE1porn\xE9 \xE8\xEDsla"},  // typ %1 nepojme záporné čísla
    {6356, "typ %1 pojme najviac %2"},  // typ %1 pojme najviac %2
    {6357, "typ %1 pojme najmenej %2"},  // typ %1 pojme najmenej %2
    {6358, "typ %1 pojme menej desatinn\xFD" "ch miest"},  // typ %1 pojme menej desatinných miest
    {6360, "Pou\x9Ei\x9D &zmeny z..."},  // Použiť &zmeny z...
    {6361, "Pou\x9Eije to, \xE8o obsahuje tabu\xBEka zmien, na polo\x9Eky zdroja a zap\xED\x9A" "e ich do cie\xBE" "a"},  // Použije to, čo obsahuje tabuľka zmien, na položky zdroja a zapíše ich do cieľa
    {6362, "Pou\x9Ei\x9D zmeny"},  // Použiť zmeny
    {6363, "Polo\x9Eky zmien sp\xE1rova\x9D pod\xBE" "a:"},  // Položky zmien spárovať podľa:
    {6364, "\xE8\xEDslo PLU"},  // číslo PLU
    {6365, "\xE8iarov\xFD k\xF3" "d"},  // čiarový kód
    {6366, "Polo\x9Eky zmien, ktor\xE9 nezodpovedaj\xFA \x9Eiadnej polo\x9Eke zdroja:"},  // Položky zmien, ktoré nezodpovedajú žiadnej položke zdroja:
    {6367, "vynecha\x9D"},  // vynechať
    {6368, "prida\x9D"},  // pridať
    {6369, "Zmeny: %1 pou\x9Eit\xE9 na %2"},  // Zmeny: %1 použité na %2
    {6370, "zmenen\xFD" "ch %1, pridan\xFD" "ch %2, vynechan\xFD" "ch %3"},  // zmenených %1, pridaných %2, vynechaných %3
    {6371, "nepou\x9Eit\xE9, lebo typ zdroja ich neobsahuje: %1"},  // nepoužité, lebo typ zdroja ich neobsahuje: %1
    {6372, "Zap\xEDsa\x9D zdroj s t\xFDmito zmenami do %1?"},  // Zapísať zdroj s týmito zmenami do %1?
    {6373, "Pou\x9Ei\x9D"},  // Použiť
    {6374, "Ni\xE8 sa nemen\xED: %1 u\x9E obsahuje to, \xE8o %2"},  // Nič sa nemení: %1 už obsahuje to, čo %2
    {6375, "%1 neobsahuje %2, pod\xBE" "a ktor\xE9ho by sa polo\x9Eky sp\xE1rovali"},  // %1 neobsahuje %2, podľa ktorého by sa položky spárovali
    {6376, "%1: %2 aj %3 m\xE1 %4 %5"},  // %1: %2 aj %3 má %4 %5
    {6377, "%1 by sa pridal s \xE8\xEDslom PLU %2, ktor\xE9 u\x9E m\xE1 %3 zdroja"},  // %1 by sa pridal s číslom PLU %2, ktoré už má %3 zdroja
    {6378, "z\xE1znam %1"},  // záznam %1
    {6379, "%1 neobsahuje \xE8\xEDsla PLU pre polo\x9Eky, ktor\xE9 by pridal"},  // %1 neobsahuje čísla PLU pre položky, ktoré by pridal
    {6400, "Otvori\x9D"},  // Otvoriť
    {6401, "Ulo\x9Ei\x9D"},  // Uložiť
    {6402, "Prie\xE8inok"},  // Priečinok
    {6403, "Jednotka"},  // Jednotka
    {6420, "s\xFA" "bor sed\xED typom %1 a %2 rovnako dobre (zhoda %3); vyberte jeden"},  // súbor sedí typom %1 a %2 rovnako dobre (zhoda %3); vyberte jeden
    {6450, "ka\x9E" "d\xE9 \xE8\xEDslo PLU v tabu\xBEke je pr\xE1zdne alebo 0"},  // každé číslo PLU v tabuľke je prázdne alebo 0
    {6451, "p\xEDsmen\xE1 zmenen\xE9 na \"?\" v %1 polo\x9Ek\xE1" "ch: k\xF3" "dov\xE1 str\xE1nka bez nich?"},  // písmená zmenené na "?" v %1 položkách: kódová stránka bez nich?
    {6452, "chr\xE1nen\xFD proti z\xE1pisu: povo\xBEte z\xE1pis, aby sa dal nahradi\x9D"},  // chránený proti zápisu: povoľte zápis, aby sa dal nahradiť
    {6460, "zdroj sa od v\xFD" "beru zmenil: na\xE8\xEDtan\xFD znova"},  // zdroj sa od výberu zmenil: načítaný znova
    {6461, "%1 nem\xE1 %2"},  // %1 nemá %2
    {6462, "typ %1 zapisuje n\xE1zvy v %2"},  // typ %1 zapisuje názvy v %2
    {6463, "znaky DOS pokladnice"},  // znaky DOS pokladnice
    {7000, "polo\x9Eiek"},  // položiek
    {7001, "polo\x9Eka"},  // položka
};
// clang-format on

constexpr uint32_t kFirstModuleText = 5000;

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x1534B; }

int32_t ImportFinalizeMethod(int32_t type) {
  return type == 18 ? tarvex::kFinalCommentedDefinitionFile : -1;
}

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
