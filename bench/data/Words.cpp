/*
 * Holds the fixed vocabulary of the benchmark data and hands it out as a view, without copying.
 * EntryGenerator converts the words to Windows-1250 when it is constructed and from then on picks
 * them by index, while the key search benchmark takes the beginnings of every seventh one. Both
 * the order and the number of words therefore shape the results, and collections made before and
 * after a change to the list are not comparable even with the same seed.
 */
#include "Words.h"

namespace bench {

namespace {

// A new word must be non-empty, because its first letter gets capitalised, and must exist in
// Windows-1250, or the constructor of EntryGenerator throws. It must hold no digits, which set the
// keys of freshKey() apart from those of next(), and no q or x, because one of the find-next texts
// counts on their absence. Words need not be unique once capitalised: "hora" and "Hora" both give
// "Hora", which makes that form a little likelier. Nothing depends on alphabetical order. A word
// longer than ten letters upsets the exact RTF size only if its escaped form passes 20 bytes, the
// length of "Kroměříž".
constexpr std::string_view kWords[] = {
    "abeceda",  "adresa",    "akce",      "anglický", "auto",       "babička",   "balík",
    "barva",    "bašta",     "bezpečný",  "bílý",     "blesk",      "bouřka",    "bratr",
    "brzy",     "budova",    "bydlení",   "čaj",      "čas",        "část",      "čelo",
    "černý",    "červený",   "česky",     "čeština",  "čistota",    "čtenář",    "čtvrtek",
    "člověk",   "čokoláda",  "dálnice",   "daň",      "děkovat",    "dějiny",    "den",
    "déšť",     "deska",     "dětský",    "dílna",    "divadlo",    "dlouhý",    "dobrý",
    "dodávka",  "domov",     "dopis",     "doprava",  "dřevo",      "důležitý",  "dům",
    "dvůr",     "ekonomika", "elektřina", "energie",  "fakulta",    "farma",     "fotbal",
    "fronta",   "hádanka",   "hlava",     "hlavní",   "hledání",    "hodina",    "hora",
    "horký",    "hospoda",   "hrad",      "hranice",  "hřiště",     "hudba",     "chalupa",
    "chléb",    "chodník",   "chuť",      "chyba",    "ihned",      "jablko",    "jaro",
    "jazyk",    "jednička",  "jídelna",   "jízdenka", "kabát",      "kámen",     "kapr",
    "kašna",    "kaštan",    "káva",      "klíč",     "kniha",      "knihovna",  "kočka",
    "koleno",   "kolo",      "konec",     "kořen",    "kostel",     "košile",    "koupě",
    "krajina",  "krásný",    "krev",      "křeslo",   "křižovatka", "kuchyně",   "kůň",
    "kytara",   "láhev",     "lampa",     "léčba",    "lékař",      "lékárna",   "les",
    "letiště",  "léto",      "lžíce",     "lidový",   "listopad",   "loď",       "louka",
    "mák",      "malý",      "maminka",   "mapa",     "máslo",      "město",     "měsíc",
    "med",      "meruňka",   "míč",       "místnost", "mládež",     "mléko",     "most",
    "motýl",    "mrkev",     "myšlenka",  "nábytek",  "nádraží",    "nádoba",    "nákup",
    "nápad",    "náměstí",   "národní",   "nebe",     "neděle",     "nemocnice", "noc",
    "nůž",      "obchod",    "obec",      "oběd",     "obloha",     "obraz",     "obrázek",
    "ocel",     "oddíl",     "odpověď",   "okno",     "oko",        "olej",      "opravna",
    "orel",     "osada",     "ostrov",    "otázka",   "otec",       "ovoce",     "ozvěna",
    "paměť",    "papír",     "pátek",     "peníze",   "pero",       "pečivo",    "píseň",
    "pivo",     "plavání",   "plátno",    "pláž",     "plný",       "počasí",    "počítač",
    "podzim",   "pohádka",   "pohled",    "pokoj",    "pole",       "polévka",   "pondělí",
    "postel",   "potok",     "pošta",     "práce",    "pravda",     "prázdniny", "přítel",
    "příroda",  "příběh",    "přístav",   "pštros",   "ptáček",     "půda",      "rádio",
    "rameno",   "ráno",      "rodina",    "rohlík",   "rostlina",   "ručník",    "ruka",
    "růže",     "rybník",    "řeka",      "řemeslo",  "řepa",       "řetěz",     "řidič",
    "řízek",    "sádlo",     "samota",    "sestra",   "schůzka",    "sklep",     "sklenice",
    "slavnost", "slovník",   "slunce",    "smrk",     "sníh",       "sobota",    "souboj",
    "sousedé",  "spánek",    "srdce",     "stanice",  "starý",      "stavba",    "stodola",
    "strom",    "středa",    "stůl",      "svátek",   "světlo",     "svíčka",    "šálek",
    "šatna",    "šedý",      "šest",      "škola",    "šňůra",      "šroub",     "štěstí",
    "šumava",   "švestka",   "tabule",    "táta",     "tašky",      "telefon",   "teplý",
    "těsto",    "tíha",      "tlačítko",  "tráva",    "trh",        "třešeň",    "tužka",
    "týden",    "účet",      "údolí",     "ulice",    "úloha",      "úterý",     "úsměv",
    "ústa",     "vánoce",    "večeře",    "věda",     "velký",      "věnec",     "vesnice",
    "věž",      "vítr",      "vlak",      "voda",     "vůz",        "výlet",     "výstava",
    "vzduch",   "zahrada",   "záclona",   "zámek",    "západ",      "zápas",     "zdraví",
    "zelený",   "země",      "zima",      "zlato",    "zmrzlina",   "zpráva",    "zvíře",
    "žába",     "žák",       "žebřík",    "železo",   "žena",       "židle",     "žito",
    "život",    "žlutý",     "ňadra",     "ďábel",    "ťuk",        "úhoř",      "ústí",
    "Čechy",    "Morava",    "Slezsko",   "Brno",     "Ostrava",    "Plzeň",     "Olomouc",
    "Liberec",  "Jihlava",   "Třebíč",    "Kroměříž", "Děčín",      "Tábor",     "Písek",
    "Znojmo",   "Přerov",    "Zlín",      "Ústí",     "Žďár",       "Šumperk",   "Čáslav",
    "Chrudim",  "Kutná",     "Hora",      "Říčany",   "Beroun",     "Kladno",    "Mělník",
    "Nymburk",  "Jičín",     "Vsetín",    "Hodonín",  "Břeclav",    "Vyškov",    "Blansko",
    "Opava",    "Karviná",   "Frýdek",    "Semily",   "Praha",      "Labe"};

}  // namespace

// The span covers a constant array with static lifetime, so callers may keep it and the views in
// it for as long as the program runs. Its size follows the array, and the generator draws below
// that size, so added words are picked up without another change. Lengths here are in UTF-8 bytes:
// "čaj" counts 4, against 3 after the conversion.
std::span<const std::string_view> czechWords() {
    return kWords;
}

}  // namespace bench
