#!/usr/bin/env python3
"""The spot server end to end, on a free loopback port, with real clients: Python sockets and
Debian's telnet. Greeting and call-sign prompt with bad and good input, spots arriving at the
hand dial's RF frequency in their columns, sh/dx, bye, nine clients (the ninth refused), a client
that never reads (dropped, the others go on getting spots), an over-long line, and the
Aggregator's dialect with SKIMMER/SETT.

Usage: spot_server_e2e.py PATH/TO/spot_service_driver
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spot_e2e_lib import DEADLINE, Client, Driver, check, free_port  # noqa: E402

program = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp()
os.chdir(work)

port = free_port()
driver = Driver(program, "--port", str(port), "--dial", "14025", "--own-call", "dl1abc", "--log")
driver.wait_for(f"127.0.0.1:{port}", "the server listening")

# Greeting, a bad call asked again (and not echoed), a good one, the prompt.
first = Client(port)
greeting = first.wait_for("Please enter your callsign:")
check("DL1ABC-#" in greeting, "the greeting names the node: " + greeting)
first.send("G4XYZ-1;ls\r\n")
again = first.wait_for("Please enter your callsign:", "the call-sign question again")
check(";ls" not in again and "G4XYZ-1" not in again, "a bad call is not echoed: " + again)
first.send("g4xyz\r\n")
first.wait_for("G4XYZ de DL1ABC-# >", "the prompt")

# A spot arrives in the columns loggers read; the same station again is held back.
driver.send("900 K1ABC cq 25 18")
line = first.wait_for("Z\r\n", "a spot line").splitlines()[-1]
check(line.startswith("DX de DL1ABC-#:  14025.3  K1ABC          CW    18 dB  25 WPM  CQ      "),
      "spot line: " + repr(line))
check(line[70:75].endswith("Z") and line[70:74].isdigit(), "time in column 71: " + repr(line))
driver.send("900 K1ABC cq 25 18")
driver.send("1350 G3ZZZ de 30 7")
line = first.wait_for("Z\r\n", "the second station's spot")
check("K1ABC" not in line, "K1ABC spotted twice at once: " + line)
check("14025.8  G3ZZZ" in line and " DE " in line, "second spot: " + line)

# sh/dx: the spots newest first; an unknown command gets one line; an over-long line is cut
# and answered once.
first.send("sh/dx\r\n")
shown = first.wait_for("G4XYZ de DL1ABC-# >", "the prompt after sh/dx")
check(shown.index("G3ZZZ") < shown.index("K1ABC"), "sh/dx newest first: " + shown)
first.send("set/qra JO62\r\n")
check("not known" in first.wait_for("G4XYZ de DL1ABC-# >"), "unknown command")
first.send("x" * 10000 + "\r\n")
answer = first.wait_for("G4XYZ de DL1ABC-# >", "the answer to a 10000-byte line")
check(answer.count("not known") == 1 and "xxx" not in answer, "over-long line: " + answer)

# Debian's telnet logs in, gets a spot and leaves with bye.
telnet = subprocess.Popen(["telnet", "127.0.0.1", str(port)], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
others = []
# Seven more clients make eight; the ninth is refused with a line. telnet is one of the eight.
for n in range(6):
    client = Client(port)
    client.login(f"K{n}AA")
    others.append(client)
telnet.stdin.write(b"N0TEL\n")
telnet.stdin.flush()
driver.wait_for("8 clients", "eight clients")
ninth = Client(port)
refused = ninth.wait_closed("the ninth client")
check("8 clients are connected already" in refused, "the ninth refused: " + refused)
driver.send("700 OK1XYZ plain 22 12")
first.wait_for("OK1XYZ")
telnet.stdin.write(b"bye\n")
telnet.stdin.flush()
# telnet ends when the server closes; its input stays open until then, as a user's terminal.
try:
    telnet.wait(timeout=30)
except subprocess.TimeoutExpired:
    telnet.kill()
    sys.exit("telnet did not end after bye")
text = telnet.stdout.read().decode(errors="replace")
check("Please enter your callsign:" in text and "N0TEL de DL1ABC-# >" in text,
      "telnet logged in: " + text)
check("OK1XYZ" in text and "73 de DL1ABC-#" in text, "telnet got the spot and bye: " + text)

# A client that never reads is dropped once its queue is full; the others keep getting spots.
for client in others[3:]:
    client.close()
driver.wait_for("4 clients", "the clients gone")
sleeper = Client(port, reads=False, receive_buffer=4096)
sleeper.send("S1EEP\r\n")
driver.wait_for("5 clients", "the sleeping client")
# More than the system's buffers between the two hold (4 MB to send on Linux, the sleeper's 4 kB
# to receive): 80000 spots of 75 bytes.
driver.send("flood 80000")
driver.wait_for("4 clients", "the sleeping client dropped", 4 * DEADLINE)
driver.wait_for("flooded", "the flood's end: the spots went on", 4 * DEADLINE)
driver.send("500 LA1AST plain 20 15")
for client in [first, *others[:3]]:
    client.wait_for("LA1AST", "a spot after the flood")
sleeper.socket.close()

# bye closes.
first.send("bye\r\n")
check("73 de DL1ABC-#" in first.wait_closed("after bye"), "bye")

# The spot log holds the lines served.
driver.stop()
logs = [name for name in os.listdir(".") if name.startswith("Sonavista-spots-")]
check(len(logs) == 1 and logs[0].endswith(".txt"), "one spot log: " + str(logs))
with open(logs[0]) as log:
    logged = log.read().splitlines()
check(logged[0].startswith("DX de DL1ABC-#:  14025.3  K1ABC") and logged[-1].find("LA1AST") > 0,
      "the log: " + str(logged[:3]) + " ... " + str(logged[-1:]))

# The Aggregator's dialect: no mode column, and SKIMMER/SETT tells the band.
port = free_port()
driver = Driver(program, "--port", str(port), "--dial", "14025", "--own-call", "DL1ABC",
                "--dialect", "aggregator")
driver.wait_for(f"127.0.0.1:{port}", "the Aggregator's server listening")
rbn = Client(port)
rbn.login("DL1ABC")
rbn.send("SKIMMER/SETT\r\n")
rbn.wait_for("SETT: vlNormal 14024.7-14025.3\r\n", "the SETT reply with the band")
driver.send("900 K1ABC cq 25 18")
line = rbn.wait_for("Z\r\n").strip().splitlines()[-1]
check(line.startswith("DX de DL1ABC-#:  14025.3  K1ABC           18 dB  25 WPM  CQ"),
      "Aggregator line: " + repr(line))
driver.stop()
print("spot server e2e: ok")
