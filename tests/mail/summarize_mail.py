# Parses a message with python's email package and prints what the tests compare as JSON.
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)


def describe(part):
    entry = {"type": part.get_content_type(), "charset": part.get_content_charset(),
             "cte": part.get("Content-Transfer-Encoding"), "filename": part.get_filename()}
    if not part.is_multipart():
        payload = part.get_payload(decode=True)
        entry["text"] = payload.decode(part.get_content_charset() or "latin-1") \
            if part.get_content_maintype() == "text" else None
        entry["hex"] = payload.hex()
        # What a mail client shows: the text as the part's own headers decode it.
        entry["content"] = part.get_content() if part.get_content_maintype() == "text" else None
    return entry


print(json.dumps({
    "subject": str(message["Subject"]),
    "from": str(message["From"]),
    "from_name": message["From"].addresses[0].display_name if message["From"] else None,
    "to": [a.addr_spec for a in message["To"].addresses] if message["To"] else [],
    "cc": [a.addr_spec for a in message["Cc"].addresses] if message["Cc"] else [],
    "bcc": message["Bcc"] is not None,
    "headers": {k: str(v) for k, v in message.items()},
    "max_line": max(len(line) for line in open(sys.argv[1], "rb").read().split(b"\r\n")),
    "defects": [str(d) for p in message.walk() for d in p.defects],
    "parts": [describe(p) for p in message.walk()],
}))
