// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks an English text as one the catalogues translate: the build's xgettext run
// (--keyword=N_ --keyword=NC_:1c,2) collects every marked text into po/velmora.pot, and
// Language::text() looks it up where it is worded. NC_ gives a text a context, for an English
// text that two places translate differently: the context is joined to the text by the byte
// 4, as in a compiled catalogue's keys.

#define N_(english) english
#define NC_(context, english) context "\004" english
