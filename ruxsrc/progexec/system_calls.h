/* Script system commands: process-wide permission state. */
#ifndef RUX_PROGEXEC_SYSTEM_CALLS_H
#define RUX_PROGEXEC_SYSTEM_CALLS_H

/* Forgets the patterns read and any refusal, so that the permission file is
 * read again at the next command (a fresh process, for tests). */
void reset_system_call_permissions();

#endif
