#!/usr/bin/python3
"""Prints, as JSON, what Python's own e-mail parser makes of a received message."""
import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)


def part_info(p):
    info = {
        "type": p.get_content_type(),
        "charset": p.get_param("charset"),
        "cte": p.get("Content-Transfer-Encoding"),
        "disposition": p.get_content_disposition(),
        "filename": p.get_filename(),
        "content_id": p.get("Content-ID"),
        "defects": [type(d).__name__ for d in p.defects],
    }
    if p.is_multipart():
        info["parts"] = [part_info(c) for c in p.iter_parts()]
    elif p.get_content_maintype() == "text":
        info["text"] = p.get_content()
    else:
        data = p.get_payload(decode=True)
        info["sha1"] = hashlib.sha1(data).hexdigest()
    return info


out = part_info(msg)
out["headers"] = {
    "subject": str(msg["Subject"]),
    "from_name": msg["From"].addresses[0].display_name if msg["From"] else None,
    "from_addr": msg["From"].addresses[0].addr_spec if msg["From"] else None,
    "to": str(msg["To"]),
    "date": str(msg["Date"]) if msg["Date"] else None,
    "date_ok": msg["Date"] is not None and msg["Date"].datetime is not None,
    "message_id": msg["Message-ID"],
    "list_unsubscribe": str(msg["List-Unsubscribe"]) if msg["List-Unsubscribe"] else None,
    "names": list(msg.keys()),
}
json.dump(out, sys.stdout, ensure_ascii=False)
