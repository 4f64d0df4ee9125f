#!/usr/bin/env python3
"""A scripted stand-in for an OpenAI-compatible model provider.

Answers POST /v1/chat/completions (and /chat/completions) from an ordered list of rules in a
JSON script: the first rule whose "match" fits the request gives the reply. Unmatched requests
get the plain text "I'm not sure.". See README.md beside this file.
"""

import argparse
import itertools
import json
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, HTTPServer

MAX_BODY_BYTES = 16 * 1024 * 1024
UNSURE = "I'm not sure."
MATCH_KEYS = {"user", "after_tool", "tool_result", "system", "tools", "json_mode"}


class ScriptError(Exception):
    pass


def load_script(path):
    with open(path, encoding="utf-8") as handle:
        script = json.load(handle)
    rules = script.get("rules") if isinstance(script, dict) else script
    if not isinstance(rules, list):
        raise ScriptError('the script must be a list of rules or {"rules": [...]}')
    for number, rule in enumerate(rules, 1):
        if not isinstance(rule, dict) or not isinstance(rule.get("reply"), dict):
            raise ScriptError(f"rule {number} needs a \"reply\" object")
        match = rule.get("match", {})
        if not isinstance(match, dict) or not set(match) <= MATCH_KEYS:
            raise ScriptError(f"rule {number}: \"match\" takes only {sorted(MATCH_KEYS)}")
        calls = rule["reply"].get("tool_calls", [])
        if not isinstance(calls, list) or not all(
            isinstance(call, dict) and isinstance(call.get("name"), str) for call in calls
        ):
            raise ScriptError(f"rule {number}: each tool call needs a \"name\"")
    return rules


def text_of(content):
    if isinstance(content, str):
        return content
    if isinstance(content, list):
        return "".join(
            part.get("text", "") for part in content if isinstance(part, dict)
        )
    return ""


class Turn:
    """What the rules look at in one request: its latest turn."""

    def __init__(self, body):
        messages = body.get("messages")
        self.messages = [m for m in messages if isinstance(m, dict)] if isinstance(
            messages, list) else []
        self.system = "\n".join(
            text_of(m.get("content")) for m in self.messages if m.get("role") == "system")
        self.has_tools = bool(body.get("tools"))
        response_format = body.get("response_format")
        self.json_mode = isinstance(response_format, dict) and response_format.get(
            "type") == "json_object"
        last = self.messages[-1] if self.messages else {}
        self.user = text_of(last.get("content")) if last.get("role") == "user" else None
        # The tool results that end the conversation, and the names of the calls they answer.
        results = list(itertools.takewhile(
            lambda m: m.get("role") == "tool", reversed(self.messages)))
        names = {}
        for message in self.messages:
            for call in message.get("tool_calls") or []:
                if isinstance(call, dict):
                    function = call.get("function") or {}
                    names[call.get("id")] = function.get("name")
        self.tools_answered = {names.get(m.get("tool_call_id")) for m in results}
        self.tool_results = "\n".join(text_of(m.get("content")) for m in results)

    def fits(self, match):
        lower = str.lower
        if "user" in match and (self.user is None
                                or lower(match["user"]) not in lower(self.user)):
            return False
        if "after_tool" in match and match["after_tool"] not in self.tools_answered:
            return False
        if "tool_result" in match and lower(match["tool_result"]) not in lower(
                self.tool_results):
            return False
        if "system" in match and lower(match["system"]) not in lower(self.system):
            return False
        if "tools" in match and bool(match["tools"]) != self.has_tools:
            return False
        if "json_mode" in match and bool(match["json_mode"]) != self.json_mode:
            return False
        return True


class Standin:
    def __init__(self, rules, log_path):
        self.rules = rules
        self.log_path = log_path
        self.lock = threading.Lock()
        self.calls = itertools.count(1)
        self.answers = itertools.count(1)

    def log(self, body):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as handle:
            handle.write(json.dumps(body, ensure_ascii=False) + "\n")

    def completion(self, body):
        turn = Turn(body)
        reply = next((rule["reply"] for rule in self.rules
                      if turn.fits(rule.get("match", {}))), {"content": UNSURE})
        content = reply.get("content")
        if isinstance(content, (dict, list)):
            content = json.dumps(content, ensure_ascii=False)
        if turn.json_mode and isinstance(content, str):
            try:
                is_object = isinstance(json.loads(content), dict)
            except ValueError:
                is_object = False
            if not is_object:
                # The shape the chat action reads.
                content = json.dumps({"response": content}, ensure_ascii=False)
        message = {"role": "assistant", "content": content}
        calls = []
        for call in reply.get("tool_calls", []):
            arguments = call.get("arguments", {})
            calls.append({
                "id": call.get("id") or f"call_standin_{next(self.calls)}",
                "type": "function",
                "function": {
                    "name": call["name"],
                    "arguments": arguments if isinstance(arguments, str)
                    else json.dumps(arguments, ensure_ascii=False),
                },
            })
        if calls:
            message["tool_calls"] = calls
        return {
            "id": f"standin-{next(self.answers)}",
            "object": "chat.completion",
            "created": int(time.time()),
            "model": body.get("model", "standin"),
            "choices": [{
                "index": 0,
                "message": message,
                "finish_reason": "tool_calls" if calls else "stop",
            }],
        }


def handler_for(standin):
    class Handler(BaseHTTPRequestHandler):
        def send_json(self, status, payload):
            data = json.dumps(payload, ensure_ascii=False).encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            if self.path.split("?")[0] not in ("/v1/chat/completions", "/chat/completions"):
                self.send_json(404, {"error": {"message": "not found"}})
                return
            try:
                length = int(self.headers.get("Content-Length", "0"))
            except ValueError:
                length = -1
            if length < 0 or length > MAX_BODY_BYTES:
                self.send_json(413, {"error": {"message": "request too large"}})
                return
            try:
                body = json.loads(self.rfile.read(length).decode("utf-8"))
            except ValueError:
                self.send_json(400, {"error": {"message": "the body is not JSON"}})
                return
            if not isinstance(body, dict):
                self.send_json(400, {"error": {"message": "the body is not an object"}})
                return
            standin.log(body)
            self.send_json(200, standin.completion(body))

        def do_GET(self):
            self.send_json(404, {"error": {"message": "not found"}})

        def log_message(self, format, *args):
            pass  # the request log is the --log file

    return Handler


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script", help="JSON file of rules")
    parser.add_argument("--port", type=int, default=8089, help="0 picks a free port")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--log", help="appends each request body as one JSON line")
    options = parser.parse_args(argv)
    try:
        rules = load_script(options.script)
    except (OSError, ValueError, ScriptError) as error:
        print(f"standin: {options.script}: {error}", file=sys.stderr)
        return 2
    server = HTTPServer((options.host, options.port), handler_for(Standin(rules, options.log)))

    def stop(*_):
        # shutdown() waits for serve_forever(), which runs on this thread.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(f"port {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
