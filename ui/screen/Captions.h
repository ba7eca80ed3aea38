#pragma once

#include "i18n/CaptionTable.h"

#include <initializer_list>

class QObject;

// Putting the caption table's texts on the controls that take them.
namespace Captions {

// Applies the rows of `group` in one language (true: English) to the objects they name, looked
// for among `places` and everything they hold. A row that names nothing there, or an object
// that cannot take its text, is a mistake in the table or in a screen: it is passed over with a
// warning, which fails the tests.
void apply(CaptionTable::Group group, bool english, std::initializer_list<const QObject*> places);

} // namespace Captions
