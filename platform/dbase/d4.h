// The table engine calls the charge and caller tables are written against:
// dBASE tables (".dbf") with a production multiple index (".mdx").
//
// One engine object (Code4) serves the whole process. A table object (Data4)
// and everything reached from it (its index, tags and fields) belong to one
// user at a time: callers that share a table between threads hold their own
// lock around every call on it. The engine's error code and access mode may be
// touched from any thread; a caller that sets the access mode and then opens
// holds Code4::openLock across both so another thread's mode cannot slip in.
//
// Results: kOk (0); kEof (3) no (further) row; kNoFile (70) no such file;
// kErrIndex (-310) damaged index; other negative codes for I/O failures
// (platform/dbase/dbf_format.h).
#pragma once

#include <atomic>

#include "platform/dbase/dbf_format.h"
#include "platform/mutex.h"

struct Data4;
struct Index4;
struct Tag4;
struct Field4;

struct Code4 {
  static constexpr long kVersion = 6500;
  static constexpr char kAccessShared = 0;
  static constexpr char kAccessExclusive = 1;

  std::atomic<int> errorCode{0};
  std::atomic<char> accessMode{kAccessShared};  // for the next d4open/d4create
  // Option words. lockAttempts bounds the waits for another process's append.
  int autoOpen = 0;
  int errOpen = 0;
  int errCreate = 0;
  int errFieldName = 0;
  int errTagName = 0;
  int lockAttempts = 20;
  std::atomic<bool> initialised{false};
  platform::Mutex openLock;
};

// Field list entry for d4create, ended by an entry whose name is null.
struct Field4Info {
  const char* name;
  char type;  // 'C' text, 'N' number
  unsigned short len;
  unsigned short dec;
};

// Tag list entry for d4create/i4create, ended by an entry whose name is null.
struct Tag4Info {
  const char* name;
  const char* expression;  // one field name
  const char* filter;      // null: none
  short unique;
  unsigned short descending;
};

// The process's engine object, initialised on first use and never torn down.
Code4& TableEngine();

int code4initLow(Code4* code, const char* default_path, long version, long struct_size, int flags);
int code4initUndo(Code4* code);
// The code of the calling thread's last failing call (the shared error code
// may meanwhile have been set or cleared by another thread).
int code4lastError(Code4* code);
// Sets the error code back to 0, for all threads and the calling one.
void code4clearError(Code4* code);

// Opens a table (access mode from code->accessMode). Null on failure with the
// code in code->errorCode.
Data4* d4open(Code4* code, const char* path);
// Creates a new table (an existing file is never overwritten) and opens it.
Data4* d4create(Code4* code, const char* path, const Field4Info* fields, const Tag4Info* tags);
// Builds the production index (name null) and opens it, replacing any open one.
Index4* i4create(Data4* data, const char* name, const Tag4Info* tags);
// Opens the production index (name null).
Index4* i4open(Data4* data, const char* name);
Tag4* i4tag(Index4* index, const char* name);
// The tag's filter text; "" when it has none.
const char* t4filter(Tag4* tag);
// Selects the order of d4top/d4skip: a tag's key order, or null for record order.
void d4tagSelect(Data4* data, Tag4* tag);
// The named field, or null when the table lacks it.
Field4* d4field(Data4* data, const char* name);

int d4top(Data4* data);
int d4skip(Data4* data, long n);
int d4goLow(Data4* data, long recno, short go_for_write);
// A negative count is an error.
long d4recCountDo(Data4* data);
long d4recNoLow(Data4* data);
// 1 when the current row carries the delete mark.
int d4deleted(Data4* data);

// Blanks the record buffer for a new row; assign the fields through f4ptr.
int d4appendStart(Data4* data, int use_memo_entries);
// Writes the new row at the end and into the index; it becomes the current row.
// Rows and index blocks are collected and written together at the flush (or
// the next other call on the table), so a write failure may show there.
int d4append(Data4* data);
// The appended rows are on the disk when this returns 0 (synced).
int d4flush(Data4* data);

// The code page of the table's text by its language byte: 1252 for a table
// marked Windows ANSI, else 850 (what this layer writes, and the old default).
int d4codePage(Data4* data);

// The field's bytes in the record buffer (f4len of them, blank-padded).
char* f4ptr(Field4* field);
unsigned long f4len(Field4* field);
// The field's number (leading blanks skipped, optional sign).
long f4int(Field4* field);
// `value` as decimal digits right-aligned in `len` characters, blank-padded
// (zero-padded when len is negative); '*' fills a field too narrow.
void c4ltoa45(long value, char* out, int len);

int d4delete(Data4* data);
int d4unlock(Data4* data);
// Removes the deleted rows (the table is rewritten beside itself and renamed)
// and rebuilds the open index.
int d4pack(Data4* data);
// Writes what is still pending and closes; the table is gone either way.
int d4close(Data4* data);
