#pragma once

#include <QString>

#include "registers/bus_address.h"
#include "session/line_account.h"

namespace kvx {

// The one place where why a request went unanswered is put in words, for
// the window, kvxctl and the station alike: in English, and in Polish from
// kvxctl's translation, which every front end installs for Polish.

// The cause the account shows (CauseOf), its counts, and what to check, in
// one sentence: "nothing came back from address 1 (attempts: 3): check the
// address, the port, the unit's power and the A and B wires". asked: the
// address the request went to; address_setting: where the technician gives
// it, as the front end names it ("„Adres:”", --address).
QString UnansweredText(const LineAccount& account, BusAddress asked, const QString& address_setting);

// The same cause, short, for the end of a traffic line: "bad CRC: 1".
QString UnansweredNote(const LineAccount& account);

}  // namespace kvx
