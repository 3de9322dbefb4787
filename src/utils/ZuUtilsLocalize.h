#pragma once
// The one dictionary of the texts the player sees, by text id, and the lookup every label
// and dialog goes through. The application fills it from the language file it chose
// (ZuApp::loadLanguage); a file loaded later overrides texts of the same id. Main thread
// only; the dictionary lives for the whole process.
#include <map>
#include <string>

class ZuXml;

// Adds the texts of a text document (root/texts, one child per text: attribute "id", value
// the text) to the dictionary. The first fill of an empty dictionary inserts the built-in
// texts first, so a document without root/texts (or none at all) still leaves those. False
// when the document holds no text list.
bool ZuUtilsFillDictionnary(const ZuXml* xml);

// The displayed form of `text`, in this order: a number of at most 12 digits grouped by
// threes with a no-break space ("1 234"); the dictionary's text for an id; ids embedded in
// braces ("You have {nbLives}") replaced by theirs; for an unknown id, the caller's
// fallback pairs ({"goal_3":"Collect"} supplies goal_3); the escaped accents ("\u00e9")
// decoded; "<br>" and "<br/>" made line feeds. An id that is nowhere defined shows as
// itself.
std::string ZuUtilslocalizeText(const std::string& text, const std::string& fallback);

// Set once a loaded text begins with a decimal digit: from then on numbers longer than
// twelve characters or not all digits are looked up too.
extern bool dictionaryHasDigitTexts;

// The dictionary as it stands (the built-in texts once anything was filled or looked up).
const std::map<std::string, std::string>& ZuUtilsDictionary();
// Whether the dictionary has a text for the id.
bool ZuUtilsDictionaryHas(const std::string& textId);
// Empties the dictionary and clears dictionaryHasDigitTexts: a test starts from a process
// that has loaded nothing yet. The game never calls it.
void ZuUtilsDictionaryReset();
