/*
 * Turns the command line into an Options value and holds the help text that goes with it. The
 * arguments are walked once from left to right; options with a value consume the argument after
 * their name, and switches just set a flag. Numbers go through one range-checking helper, while
 * the device properties with fixed words or free text share a branch of their own. The first bad
 * argument ends the walk with a message in error, which main prints ahead of the usage text.
 */
#include "simulator/options.h"

#include <charconv>

namespace sim {

// The ranges and defaults quoted here are plain text, not derived from the parser or the option
// structs, so a change there needs a matching edit here. The literals join into one string, which
// is why each line carries its own newline.
const char* const kUsage =
    "Usage: quarn-sim [options]\n"
    "A simulated Quarn R 7 telephone system with its Bluetooth access point, reached\n"
    "through libcapi20's remote CAPI transport. Put this line into ~/.capi20rc:\n"
    "  REMOTE rcapi 127.0.0.1 <port>\n"
    "On start it prints one line: \"quarn-sim listening on 127.0.0.1:<port> control <port>\".\n"
    "\n"
    "Options:\n"
    "  --port N           TCP port on 127.0.0.1 (0, the default: any free port)\n"
    "  --state FILE       file holding the device's state; survives restarts (default: memory only)\n"
    "  --control-port N   text control socket on 127.0.0.1 (0: any free port; default: none)\n"
    "  --control-stdin    read control commands from standard input as well\n"
    "  --drop PCT         drop PCT percent of the frames the device sends\n"
    "  --corrupt PCT      corrupt one byte of PCT percent of them (bad FCS)\n"
    "  --delay PCT        delay PCT percent of them by --delay-ms (default 500)\n"
    "  --delay-ms MS\n"
    "  --duplicate PCT    send PCT percent of them twice\n"
    "  --seed N           seed of the fault choices (default 1)\n"
    "  --silent           the device answers no frame\n"
    "  --refuse-pin       every identification with a PIN is rejected (status 13)\n"
    "  --pin-timeout      every identification with a PIN gets status 14 (PIN entry timed out)\n"
    "  --pin-window MS    an identification later than MS after the channel opened gets status 14\n"
    "  --restart-ms MS    how long a restarting device refuses the data channel (default 3000)\n"
    "Device properties (fixed for the run; a write in the other form is refused):\n"
    "  --hotdial-mode record|block   speed dials as 74-byte records (default) or one 800-byte block\n"
    "  --msn-form block|per-port     MSNs as the 250-byte block (default) or the older 240-byte form\n"
    "  --ring-size 8|4               ring circuit with flags and values (default) or flags only\n"
    "  --update-restart-ms MS        restart after a firmware or music-on-hold block\n"
    "                                (default: (block bytes / 65536 + 1) x 2 + 6 seconds)\n"
    "  --updated-version V           version in the ident text after a firmware update\n"
    "  --help             this text\n"
    "With PRAXEL_TRACE set in the environment every CAPI message and device message is traced to stderr.\n"
    "\n"
    "Control commands (one a line, each answered by one line \"OK ...\" or \"ERR ...\"):\n"
    "  ping | save | quit | counters | channel\n"
    "  ind CODE HEX                      send a device indication (code and payload in hex)\n"
    "  charge PORT NUMBER UNITS SECONDS [MSN]   charge record (indNewChargeInformation)\n"
    "  caller PORT NUMBER [MSN]          caller-list record (charge record without duration)\n"
    "  status S0 S1 S2 S3 [NUMBER]       port status (indStatus, 97 bytes, current time)\n"
    "  extdiv KIND MSN TARGET            exchange call forwarding (indExternalDiversion)\n"
    "  get KEY | set KEY HEX | keys      read or write a state value (hex)\n"
    "  fault drop|corrupt|delay|duplicate|delay-ms|pin-window|restart-ms N\n"
    "  fault silent|refuse-pin|pin-timeout on|off\n"
    "  fault status CODE S [N [AFTER]]   after AFTER (0) more answers to CODE (hex) as usual,\n"
    "                                    the next N (1) carry status S only\n"
    "  fault short CODE LEN [N]          the next N (1) answers to CODE are cut to LEN bytes\n"
    "  fault bt FUNCTION INFO            access-point function 0-10 fails with INFO (4 hex digits;\n"
    "                                    0000 ends it)\n"
    "  served MSN...                     MSNs the exchange serves (answer to the probe forwarding)\n"
    "  confirms                          CODE:STATUS of each confirmation the PC sent, oldest first\n"
    "  restart                           restart the device (the data channel closes)\n"
    "  bt HEX                            send a function-9 indication (function word + struct)\n";

namespace {

// Accepts a whole decimal number only: from_chars skips no blanks and takes no plus sign, and the
// end check rejects "12x". In that case out already holds 12 although the result is false; with no
// digits or on overflow out keeps its old value.
bool ToInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Options start from the values the caller passes in, and a repeated option overrides the earlier
// one. On false, out may be partly changed and must not be used. Asking for help does not stop the
// walk, so a bad argument after it still fails.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the number after the current option into target and checks it against lo and hi, both
    // inclusive. The test for a following argument has to come first, as it guards the access to
    // args[i + 1]. The target is written before the range check, so 70000 for a port is stored and
    // then refused.
    auto value = [&](int& target, int lo, int hi) {
      if (i + 1 >= args.size() || !ToInt(args[i + 1], target) || target < lo || target > hi) {
        error = "bad value for " + a;
        return false;
      }
      // Steps over the value; the loop's own increment then reaches the next option. With "--port
      // 5000 --silent", i goes from 0 to 1 here and to 2 in the loop.
      ++i;
      return true;
    };
    int seed = 0;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--port") {
      if (!value(out.port, 0, 65535)) return false;
    } else if (a == "--control-port") {
      if (!value(out.control_port, 0, 65535)) return false;
    } else if (a == "--control-stdin") {
      out.control_stdin = true;
    } else if (a == "--state") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--state needs a file";
        return false;
      }
      out.state_file = args[++i];
    } else if (a == "--drop") {
      if (!value(out.faults.drop, 0, 100)) return false;
    } else if (a == "--corrupt") {
      if (!value(out.faults.corrupt, 0, 100)) return false;
    } else if (a == "--delay") {
      if (!value(out.faults.delay, 0, 100)) return false;
    } else if (a == "--delay-ms") {
      if (!value(out.faults.delay_ms, 0, 600000)) return false;
    } else if (a == "--duplicate") {
      if (!value(out.faults.duplicate, 0, 100)) return false;
    } else if (a == "--seed") {
      // Read into an int because the helper takes no other type. The upper limit is the largest
      // 32-bit int and negatives are refused, so the cast below keeps the value.
      if (!value(seed, 0, 0x7FFFFFFF)) return false;
      out.faults.seed = static_cast<uint32_t>(seed);
    } else if (a == "--silent") {
      out.faults.silent = true;
    } else if (a == "--refuse-pin") {
      out.faults.refuse_pin = true;
    } else if (a == "--pin-timeout") {
      out.faults.pin_timeout = true;
    } else if (a == "--pin-window") {
      if (!value(out.faults.pin_window_ms, 0, 86400000)) return false;
    } else if (a == "--restart-ms") {
      if (!value(out.faults.restart_ms, 0, 600000)) return false;
    } else if (a == "--update-restart-ms") {
      if (!value(out.device.update_restart_ms, 0, 600000)) return false;
    } else if (a == "--hotdial-mode" || a == "--msn-form" || a == "--ring-size" || a == "--updated-version") {
      // A missing value becomes an empty string, which the check of each property below turns
      // down, so no separate test is needed.
      const std::string v = i + 1 < args.size() ? args[i + 1] : "";
      bool ok = true;
      if (a == "--hotdial-mode") {
        ok = v == "record" || v == "block";
        // Assigned before ok is looked at: a misspelt word selects the record form here, but the
        // parse then fails below.
        out.device.hotdial_block = v == "block";
      } else if (a == "--msn-form") {
        ok = v == "block" || v == "per-port";
        out.device.msn_per_port = v == "per-port";
      } else if (a == "--ring-size") {
        ok = v == "8" || v == "4";
        out.device.ring_size = v == "4" ? 4 : 8;
      } else {
        // Reached by elimination, so another name added to the outer condition needs its own
        // branch above this one. A version of 20 characters passes, one of 21 does not.
        ok = !v.empty() && v.size() <= 20 && v.find('$') == std::string::npos;
        out.device.updated_version = v;
      }
      if (!ok) {
        error = "bad value for " + a;
        return false;
      }
      // Only an accepted value is stepped over, as in the number helper.
      ++i;
    } else {
      // Names are compared whole, so "--port=5000" ends up here, as does any stray word that is
      // not an option's value.
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

}  // namespace sim
