/*
 * Emits changed only when the flag really changes.
 */
#include "data/store/Language.h"

void Language::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    emit changed(english);
}
