#!/usr/bin/env python3
"""An independent Modbus TCP peer for the gateway tests: Debian's pymodbus server on 127.0.0.1
with a holding-register image read from a file of "register value" lines (decimal)."""
import argparse
import logging

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--image", required=True)
    args = ap.parse_args()
    regs = [0] * 65536
    with open(args.image, encoding="ascii") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                regs[int(parts[0])] = int(parts[1]) & 0xFFFF
    block = ModbusSequentialDataBlock(0, regs)
    # zero_mode: register n of a request is element n of the block.
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    logging.basicConfig(level=logging.ERROR)
    StartTcpServer(context=ModbusServerContext(slaves=slave, single=True), address=("127.0.0.1", args.port))


if __name__ == "__main__":
    main()
