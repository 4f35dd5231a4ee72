#pragma once

#include <QString>

// A name the window puts among its own words: a folder's label, a drive's
// or an owner's name. Whatever the name holds, the words around it keep
// their order and their lines:
//
// - it is set apart as a bidirectional isolate (U+2068 FIRST STRONG
//   ISOLATE ... U+2069 POP DIRECTIONAL ISOLATE), its own embeddings,
//   overrides and isolates closed inside it, and a stray U+2069 of its own
//   (which would end the isolate early) left out;
// - control characters (C0, C1, DEL), line and paragraph separators and
//   the interlinear annotation marks, which would break the line or show
//   as boxes, are each shown as U+FFFD REPLACEMENT CHARACTER: the name
//   keeps its length and shape, and a hidden character is seen to be there
//   rather than turned into a space that would look like another name;
// - a name longer than MaxNameCharacters characters (graphemes) keeps its
//   start and its end around "…", so that a row stays a few lines high.
inline constexpr qsizetype MaxNameCharacters = 48;

QString shownName(const QString &name);
