#!/usr/bin/env python3
"""The rig end to end: Hamlib's own rigctld with its dummy rig on a free loopback port, the spot
service following it through Hamlib's network rig. The dial set with rigctl moves the spots'
frequencies; rigctld killed gives a status message and no spots; restarted, the spots come back.

Usage: spot_rig_e2e.py PATH/TO/spot_service_driver
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spot_e2e_lib import Client, Driver, check, free_port  # noqa: E402

program = os.path.abspath(sys.argv[1])
os.chdir(tempfile.mkdtemp())
rig_port = free_port()


def start_rigctld():
    return subprocess.Popen(["rigctld", "-m", "1", "-T", "127.0.0.1", "-t", str(rig_port)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def rigctl(*command):
    """Turns the dummy rig's dial as a user would, once rigctld takes connections."""
    result = subprocess.run(["rigctl", "-m", "2", "-r", f"127.0.0.1:{rig_port}", *command],
                            capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"rigctl {command}: {result.stderr}")


def when_rigctld_listens():
    import socket
    import time
    end = time.monotonic() + 30
    while time.monotonic() < end:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", rig_port)) == 0:
                return
        time.sleep(0.05)
    sys.exit("gave up waiting for rigctld to listen on port %d" % rig_port)


rigctld = start_rigctld()
try:
    when_rigctld_listens()
    rigctl("F", "14025000")
    rigctl("M", "CW", "500")
    server_port = free_port()
    driver = Driver(program, "--port", str(server_port), "--rigctld", f"127.0.0.1:{rig_port}",
                    "--own-call", "DL1ABC")
    driver.wait_for("Rig: 14025.0 kHz CW.", "the rig's dial in the status")
    client = Client(server_port)
    client.login()

    # CW pitch: the dummy rig reports none, so the setting's 600 Hz applies.
    driver.send("900 K1ABC cq 25 18")
    check("14025.3  K1ABC" in client.wait_for("Z\r\n", "the first spot"), "spot at 14025.3")

    # The dial moves: the next spot follows, in the new mode's sideband too.
    rigctl("F", "7012000")
    driver.wait_for("Rig: 7012.0 kHz CW.", "the new dial in the status")
    driver.send("900 G3ZZZ cq 25 18")
    check("7012.3  G3ZZZ" in client.wait_for("Z\r\n", "the spot after the dial moved"),
          "spot at 7012.3")
    rigctl("M", "USB", "2400")
    driver.wait_for("Rig: 7012.0 kHz USB.", "the new mode in the status")
    driver.send("900 OK1XYZ cq 25 18")
    check("7012.9  OK1XYZ" in client.wait_for("Z\r\n", "the USB spot"), "spot at 7012.9")

    # rigctld gone: a status message, and a station heard meanwhile is not spotted.
    rigctld.kill()
    rigctld.wait()
    driver.wait_for("does not answer", "the rig's absence told")
    driver.send("900 LOST1 cq 25 18")
    driver.wait_for("heard LOST1")

    # rigctld back (its dummy rig starts at 145 MHz FM): the dial set again, the spots come back.
    rigctld = start_rigctld()
    when_rigctld_listens()
    rigctl("F", "21025000")
    rigctl("M", "CW", "500")
    driver.wait_for("Rig: 21025.0 kHz CW.", "the rig back in the status")
    driver.send("900 BACK1 cq 25 18")
    line = client.wait_for("Z\r\n", "the spot after rigctld came back")
    check("21025.3  BACK1" in line and "LOST1" not in line, "spot after restart: " + line)
    driver.stop()

    # A rig model opened directly: Hamlib's dummy rig (model 1) answers at 145 MHz FM, a mode
    # the RF rule has no sense for; a serial rig on a device that is not there does not answer.
    driver = Driver(program, "--port", str(free_port()), "--rig-model", "1")
    driver.wait_for("Rig: 145000.0 kHz other. Spots need CW, CWR, USB or LSB.", "the dummy rig")
    driver.stop()
    driver = Driver(program, "--port", str(free_port()), "--rig-model", "1035", "--device",
                    "/nonexistent/ttyUSB9")
    driver.wait_for("Rig: rig model 1035 on /nonexistent/ttyUSB9 does not answer",
                    "the missing serial device told")
    driver.stop()
finally:
    rigctld.kill()
    rigctld.wait()
print("spot rig e2e: ok")
