#!/bin/sh
# Makes the demo server's TLS material in the given folder, once: a demo CA (ca.pem, which the demo build's
# deployment configuration trusts) and a certificate for 127.0.0.1 / localhost signed by it (server.pem,
# server.key). The CA's key is thrown away after signing, so nothing else can be signed by this CA.
# Keys are made on each machine and never committed.
set -eu
dir=${1:?usage: make-demo-tls.sh FOLDER}
if [ -s "$dir/ca.pem" ] && [ -s "$dir/server.pem" ] && [ -s "$dir/server.key" ]; then
    exit 0
fi
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077
days=3650
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" -days $days \
    -subj "/CN=quorvel demo CA $(hostname 2>/dev/null || echo local)" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=127.0.0.1" \
    2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' \
    >"$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -out "$work/server.pem" -days $days -extfile "$work/server.ext" 2>/dev/null
chmod 644 "$work/ca.pem" "$work/server.pem"
mv "$work/server.key" "$dir/server.key"
mv "$work/server.pem" "$dir/server.pem"
mv "$work/ca.pem" "$dir/ca.pem"
