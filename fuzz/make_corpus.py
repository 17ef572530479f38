#!/usr/bin/env python3
"""Writes the seed inputs in fuzz/corpus/ from frames and files of the tests'
tables, in each target's input layout (see the comment at the top of each
target). Only needed again when a layout changes: scripts/fuzz copies the
corpus and never writes it."""

import pathlib
import shutil

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc(data):
    crc = crc16(data)
    return bytes(data) + bytes([crc & 0xFF, crc >> 8])


def hexes(text):
    return bytes.fromhex(text)


def receiver_seed(unit, steps):
    """steps: chunks as hex, or None for a request going out."""
    out = bytearray([unit])
    for step in steps:
        if step is None:
            out.append(0xFF)
            continue
        chunk = hexes(step)
        # Long chunks as 40-byte steps, the rest in short ones.
        while len(chunk) >= 40:
            out.append(0xF0)
            out += chunk[:40]
            chunk = chunk[40:]
        while True:
            piece = chunk[:23]
            out.append(len(piece))
            out += piece
            chunk = chunk[23:]
            if not chunk:
                break
    return bytes(out)


def receiver_seeds():
    answer = "01 03 02 00 2A 39 9B"
    return {
        "display_answer": receiver_seed(1, [answer]),
        "split_after_four": receiver_seed(1, ["01 03 02 00", "2A 39 9B"]),
        "two_answers_one_chunk": receiver_seed(1, [answer + " 01 10 00 01 00 01 50 09"]),
        "stray_byte_after": receiver_seed(1, [answer + " FF"]),
        "bad_crc_then_good": receiver_seed(1, ["01 03 02 00 2A 39 9C", answer]),
        "request_between": receiver_seed(1, ["01 03 02 00", None, answer]),
        "exception_write_unknown": receiver_seed(1, ["01 83 02 C0 F1", "01 10 00 01 00 01 50 09", "01 05 02", "A2 91"]),
        "other_unit_inside": receiver_seed(1, ["02 03 02 01 2A 7C 0B"]),
        "byte_count_too_long": receiver_seed(1, ["01 03 FB 61 73"]),
        "answer_ending_at_255": receiver_seed(1, [" ".join(["EE"] * 248) + " " + answer]),
        "auto_read_unit_ff": receiver_seed(0xFF, [with_crc(hexes("FF 03 0E" + " 05 07" + " 00" * 12)).hex()]),
    }


def decision_seed(request, register, quantity_or_value, function, data):
    out = bytearray([1 if request == "write" else 0, 1, register >> 8, register & 0xFF,
                     quantity_or_value >> 8, quantity_or_value & 0xFF, function])
    return bytes(out) + hexes(data)


def decision_seeds():
    return {
        "display_263": decision_seed("read", 1, 1, 3, "02 05 07"),
        "auto_read": decision_seed("read", 1, 7, 3, "0E 05 07" + " FF" * 12),
        "inputs": decision_seed("read", 4, 1, 3, "02 01 81"),
        "device": decision_seed("read", 100, 1, 3, "02 0C 01"),
        "state_read": decision_seed("read", 2, 3, 3, "06 80 09 00 06 01 81"),
        "write_answer": decision_seed("write", 2, 0x8009, 16, "00 02 00 01"),
        "address_moved": decision_seed("write", 100, 0x0702, 16, "00 64 00 01"),
        "read_exception": decision_seed("read", 1, 1, 0x83, "02"),
        "unread_register": decision_seed("read", 2, 1, 3, "02 05 07"),
        "one_data_byte": decision_seed("read", 1, 1, 3, "00"),
        "odd_byte_count": decision_seed("read", 1, 1, 3, "03 05 07 00"),
    }


def firmware_file(payload):
    file = bytearray(b"kvx") + payload
    check = 0
    for byte in file:
        check ^= byte
    return bytes(file + bytes([check]))


def firmware_seeds():
    plain = lambda data: b"\x00" + data
    return {
        "five_byte_example": plain(hexes("6B 76 78 12 77")),
        "upper_case_magic": plain(hexes("4B 56 58 12 57")),
        "wrong_check_byte": plain(hexes("6B 76 78 12 78")),
        "no_firmware": plain(hexes("4D 5A 90 00 03 00 00 00")),
        "check_byte_over_payload": plain(hexes("6B 76 78 12 34 26")),
        "empty": plain(b""),
        "four_bytes": plain(hexes("6B 76 78 65")),
        "three_blocks": plain(firmware_file(bytes(i % 251 for i in range(257)))),
        "repaired": b"\x01" + bytes(range(40)),
        "other_magic": b"\x05ABC" + bytes(range(20)),
        # Stretched: 65,535 bytes, repaired (passes); 65,536 bytes (refused).
        "largest": b"\xF1\x00\x08" + bytes(range(7, 50)),
        "one_too_big": b"\xF0\x00\x09" + bytes(range(7, 50)),
    }


def block_loop_seed(payload_size, fates):
    pick = payload_size - 1
    return bytes([pick >> 8, pick & 0xFF]) + bytes(fates)


LOST, ACK_LOST = 0x00, 0x30


def after(ticks):
    return 0x50 + ticks - 1


def block_loop_seeds():
    two_blocks = 200
    return {
        "lost_first_copy": block_loop_seed(two_blocks, [LOST, after(1)]),
        "five_resends_each": block_loop_seed(two_blocks, [LOST] * 5 + [after(1)] + [LOST] * 5 + [after(1)]),
        "sixth_silence": block_loop_seed(two_blocks, [LOST] * 6),
        "final_block_fails": block_loop_seed(two_blocks, [after(1)] + [LOST] * 6),
        "late_answer_of_resent": block_loop_seed(two_blocks, [after(15), after(6), LOST]),
        "answer_with_timeout": block_loop_seed(two_blocks, [after(10)]),
        "answer_lost_stored": block_loop_seed(two_blocks, [ACK_LOST, after(20), after(20)]),
        "four_blocks_late": block_loop_seed(500, [after(20), after(11), after(1), LOST, after(19), after(20)]),
        # Two top bits set: 251 to 260 blocks, the number wraps.
        "wrapping": bytes([0xC2, 0x00, after(2), LOST, after(1)]),
    }


RESET = hexes("01 10 00 64 00 01 02 00 01 6F B4")
READ_DEVICE = hexes("01 03 00 64 00 01 C5 D5")


def raw(data):
    """Raw chunks of at most 31 bytes each."""
    out = bytearray()
    for at in range(0, len(data), 31):
        piece = data[at:at + 31]
        out.append(len(piece))
        out += piece
    return bytes(out)


def data_frame_step(data, number=None, bad_sum=False, cut=0):
    """A data frame numbered in turn, or with the number given."""
    step = bytes([0xA0 | (cut << 2) | (2 if number is None else 0) | (1 if bad_sum else 0)])
    return step + (b"" if number is None else bytes([number])) + data


END_FRAME_STEP = bytes([0xDE])
RESET_STEP = bytes([0xDF])
WAKE_UP_STEP = bytes([0x9F])


def sim_seeds():
    block = bytes((7 * 3 + j) & 0xFF for j in range(128))
    five_byte_file_frame = hexes("4D 65 81 00 12") + b"\xFF" * 127 + hexes("C6")
    requests = [
        "01 03 00 01 00 01 D5 CA", "01 03 00 01 00 07 55 C8", "01 10 00 01 00 01 02 05 07 E5 13",
        "01 10 00 64 00 01 02 00 04 AF B7", "01 03 00 32 00 01 25 C5", "01 06 00 01 00 05 18 09",
        "01 0F 00 01 00 08 01 FF 83 15", "02 03 00 64 00 01 C5 E6", "00 10 00 01 00 01 02 05 07 E8 83",
        "01 10 00 01 00 01 04 00 00 00 01 F3 90",
    ]
    return {
        "modbus_requests": b"\x00" + b"".join(raw(hexes(r)) for r in requests),
        "noise_then_request": b"\x02" + raw(hexes("FF 00 01 03 00") + hexes("64 00 01 C5 D5")),
        "address_change": b"\x00" + raw(with_crc(hexes("01 10 00 64 00 01 02 07 02"))) + raw(hexes("07 03 00 64 00 01")),
        "update": b"\x01" + data_frame_step(block) + data_frame_step(block, cut=5) + END_FRAME_STEP + raw(READ_DEVICE),
        "five_byte_file_frame": b"\x01" + bytes([0x70]) + five_byte_file_frame[:128] + raw(five_byte_file_frame[128:])
        + END_FRAME_STEP,
        "out_of_order_bad_sum": b"\x01" + data_frame_step(block, number=1) + data_frame_step(block, bad_sum=True)
        + data_frame_step(block) + data_frame_step(block, number=0) + data_frame_step(block, number=2),
        "bootloader_times_out": b"\x01" + WAKE_UP_STEP + raw(READ_DEVICE),
        "boot_faults": b"\x21" + bytes([2, 3, 2, 50, 5]) + b"".join(data_frame_step(block) for _ in range(4))
        + bytes([0x85]) + END_FRAME_STEP,
        "split_answers": b"\x06" + bytes([0x00, 2, 5]) + raw(READ_DEVICE) + raw(hexes("01 03 00 01 00 07 55 C8")),
        "line_speed_delay": b"\x18" + bytes([30]) + raw(READ_DEVICE) + RESET_STEP + bytes([0xE3, 0x11]),
        "silent_hang_up": b"\xC0" + bytes([1, 3]) + raw(READ_DEVICE) * 4,
    }


TELNET_IAC, TELNET_SB, TELNET_SE = 0xFF, 0xFA, 0xF0
TELNET_WILL, TELNET_WONT, TELNET_DO, TELNET_DONT = 0, 1, 2, 3  # the step's argument


def telnet_step(kind, arg):
    return bytes([kind | arg << 3])


def telnet_data(data):
    return telnet_step(0, len(data)) + data


def telnet_negotiation(command, option, repeat=False):
    return telnet_step(2, command | (4 if repeat else 0)) + bytes([option])


def telnet_sub(option, body):
    return telnet_step(3, len(body)) + bytes([option]) + body


def telnet_seeds():
    answer = hexes("01 03 02 00 2A 39 9B")
    ser2net = (hexes("FF FB 00 FF FD 00 FF FB 03 FF FD 2C FF FA 2C 65 00 01 C2 00 FF F0 FF FA 2C 66 08 FF F0")
               + hexes("01 03 02 FF FF B9 F4").replace(b"\xff", b"\xff\xff"))
    return {
        "data_only": b"\x00" + telnet_data(answer),
        "negotiation_after_opening": b"\x01" + telnet_negotiation(TELNET_DO, 0) + telnet_negotiation(TELNET_WILL, 3)
        + telnet_negotiation(TELNET_DO, 44, repeat=True) + telnet_negotiation(TELNET_WILL, 24, repeat=True)
        + telnet_negotiation(TELNET_DONT, 0) + telnet_negotiation(TELNET_WONT, 3) + telnet_data(answer),
        "escaped_ff_cut_between": b"\x00" + telnet_data(hexes("01 03 02")) + telnet_step(6, 1)
        + telnet_step(5, 1) + telnet_data(hexes("B9 F4")),
        "subnegotiation_with_ff": b"\x01" + telnet_sub(44, hexes("6A FF 00 FF")) + telnet_step(5, 2)
        + telnet_data(answer) + telnet_step(4, 0) + bytes([0xF1]),
        "endless_subnegotiation": b"\x00" + telnet_data(answer) + telnet_step(7, 0) + answer + hexes("FF F0"),
        "raw_ser2net_stream": b"\x03" + bytes([3, 0, 2, 0, 14, 0, 31]) + ser2net,
        "raw_cut_inside_commands": b"\x02" + bytes([2, 0, 1, 0, 4]) + hexes("FF FA 2C 6B FF FF FF F0 FF") + answer,
    }


def echo_exchange(request, echo, answer, stale=None, timeout_at=None, cuts=(), new_connection=False,
                  request_bytes=b"", echo_bytes=b""):
    """request: read, write, boot or read_many; echo: none, whole, short or damaged;
    answer: answer, refusal, silence or twice."""
    step = (["read", "write", "boot", "read_many"].index(request)
            | ["none", "whole", "short", "damaged"].index(echo) << 2
            | ["answer", "refusal", "silence", "twice"].index(answer) << 4
            | (0x40 if stale is not None else 0) | (0x80 if timeout_at is not None else 0))
    out = bytes([step, len(cuts) | (8 if new_connection else 0)]) + request_bytes + echo_bytes
    if stale is not None:
        out += bytes([len(stale)]) + stale
    out += bytes(cuts)
    if timeout_at is not None:
        out += bytes([timeout_at])
    return out


def echo_seeds():
    read = bytes([1, 1, 0, 0x00, 0x2A])  # address, register, value, the answer's data
    write = bytes([1, 2, 0x80, 0x09])  # address, register, value
    block = bytes([0, 0, 3, 0xAA, 0xBB, 0xCC, 0x21])  # -, number, length, data, sum
    return {
        "clean_line_answer_in_two_chunks": echo_exchange("read", "none", "answer", cuts=[2], request_bytes=read),
        "first_echo_in_pieces_then_answer": echo_exchange("read", "whole", "answer", cuts=[3, 9], request_bytes=read),
        "learned_then_write_echo_split": echo_exchange("read", "whole", "answer", request_bytes=read)
        + echo_exchange("write", "whole", "answer", cuts=[6, 11, 14], request_bytes=write),
        "block_echo_and_ack": echo_exchange("boot", "whole", "answer", request_bytes=block)
        + echo_exchange("boot", "whole", "answer", cuts=[7], request_bytes=block),
        "short_and_damaged_echoes": echo_exchange("read", "whole", "answer", request_bytes=read)
        + echo_exchange("write", "short", "answer", cuts=[4], request_bytes=write, echo_bytes=bytes([6]))
        + echo_exchange("read", "damaged", "twice", cuts=[5, 12], request_bytes=read, echo_bytes=bytes([7, 1])),
        "stale_then_time_up": echo_exchange("write", "whole", "silence", stale=hexes("01 03"), timeout_at=4,
                                            cuts=[2, 5], request_bytes=write),
        "new_connection_learns_again": echo_exchange("read", "whole", "refusal", request_bytes=read)
        + echo_exchange("read_many", "none", "answer", cuts=[2, 3], new_connection=True,
                        request_bytes=bytes([1, 1, 2]) + bytes(6)),
    }


def write(target, seeds):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


write("receiver_fuzz", receiver_seeds())
write("decision_fuzz", decision_seeds())
write("firmware_file_fuzz", firmware_seeds())
write("block_loop_fuzz", block_loop_seeds())
write("sim_frame_fuzz", sim_seeds())
write("telnet_codec_fuzz", telnet_seeds())
write("echo_filter_fuzz", echo_seeds())
