#pragma once
// The part of `email` that needs windows (the settings dialog, a report shown in a box, missing
// settings). It lives in a module loaded only then, so a plain sending run starts without
// loading the window system at all.

#define LISTAVO_EMAIL_JANELAS_SIMBOLO "listavo_email_janelas"
#define LISTAVO_EMAIL_JANELAS_ARQUIVO "libemail_janelas.so"

extern "C" int listavo_email_janelas(int argc, char** argv);
